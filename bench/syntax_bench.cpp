// Parsing and printing back the item definitions of real crates (the
// Debian crate sources under /usr/share/cargo/registry), in bytes of their
// source text per second.
#include <benchmark/benchmark.h>

#include "lang/lexer.hpp"
#include "lang/syntax/corpus.hpp"
#include "lang/syntax/item.hpp"

namespace {

using namespace quenzel::lang;

// The cut items as tokens, with the length of their source text summed in `bytes`; the text itself
// is not kept, so the sum has to be taken while cutting.
struct Corpus {
  std::vector<TokenStream> items;
  std::size_t bytes = 0;
};

const Corpus& corpus_items() {
  // A function-local static: the first caller reads and lexes the crates, before its timed loop
  // starts, and later calls reuse the result.
  static const Corpus c = [] {
    Corpus c;
    for (const auto& dir : corpus::crate_dirs({"syn-", "serde_json-", "regex-syntax-", "serde-", "chrono-", "libc-",
                                               "typenum-", "rkyv-", "regex-", "toml-", "uuid-"})) {
      for (const auto& file : corpus::rust_files(dir / "src")) {
        LexResult lx = lex(corpus::read_file(file));
        // A file that does not lex is left out whole, so it adds neither items nor bytes.
        if (lx.error) continue;
        std::vector<TokenStream> cut;
        corpus::cut_items(lx.tokens, cut);
        for (auto& item : cut) {
          Span first = item[0].span(), last = item[item.size() - 1].span();
          // Measured from the start of the first token to the end of the last, so blanks and
          // comments in between count: a first token at bytes 10 to 13 and a last one at 40 to 41
          // add 31. This must come before the move below, which gives the tokens away.
          c.bytes += lx.spans.at(last.hi).byte_hi - lx.spans.at(first.lo).byte_lo;
          c.items.push_back(std::move(item));
        }
      }
    }
    return c;
  }();
  return c;
}

void ParseAndPrint(benchmark::State& state) {
  const Corpus& c = corpus_items();
  // With no items the loop would time nothing, so the run is reported as an error instead of as a
  // figure.
  if (c.items.empty()) {
    state.SkipWithError("no crate sources installed");
    return;
  }
  for (auto _ : state) {
    for (const TokenStream& item : c.items) {
      auto r = parse_item(item);
      // Items that do not parse are not printed, yet their parse attempt is timed and their bytes
      // stay in the total.
      if (r) benchmark::DoNotOptimize(to_token_stream(*r));
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.bytes));
  // A plain count of the items in the corpus, not a rate.
  state.counters["items"] = static_cast<double>(c.items.size());
}
BENCHMARK(ParseAndPrint)->Unit(benchmark::kMillisecond);

void ParseOnly(benchmark::State& state) {
  const Corpus& c = corpus_items();
  // Successes and errors alike are kept from being optimized away; set against ParseAndPrint over
  // the same corpus, the difference is the cost of printing.
  for (auto _ : state)
    for (const TokenStream& item : c.items) benchmark::DoNotOptimize(parse_item(item));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.bytes));
}
BENCHMARK(ParseOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
