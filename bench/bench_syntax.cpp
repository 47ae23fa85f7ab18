// Throughput of the front end over real item definitions: lexing, parsing
// with parse_item, printing the tree back to tokens, and all three in a row.
// Each iteration handles the whole corpus (bench/corpus.hpp); the figures are
// bytes_per_second (item source text, MB/s) and items/s, on one thread.
//
//   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-release --target bench_syntax && ./build-release/bench_syntax
//
// QUENZEL_BENCH_CORPUS=builtin uses the committed items instead of the
// crate sources under /usr/share/cargo/registry.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/corpus.hpp"
#include "lang/lexer.hpp"
#include "lang/syntax/syntax.hpp"

namespace {

using namespace quenzel;

const bench::Corpus& corpus() {
  static const bench::Corpus c = bench::load_corpus();
  return c;
}

const std::vector<lang::TokenStream>& lexed() {
  static const std::vector<lang::TokenStream> all = [] {
    std::vector<lang::TokenStream> out;
    for (const std::string& item : corpus().items) out.push_back(lang::lex(item).tokens);
    return out;
  }();
  return all;
}

const std::vector<lang::ItemDefinition>& parsed() {
  static const std::vector<lang::ItemDefinition> all = [] {
    std::vector<lang::ItemDefinition> out;
    for (const lang::TokenStream& tokens : lexed()) out.push_back(*lang::parse_item(tokens));
    return out;
  }();
  return all;
}

void report(benchmark::State& state) {
  const auto runs = static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus().bytes));
  state.counters["items/s"] =
      benchmark::Counter(runs * static_cast<double>(corpus().items.size()), benchmark::Counter::kIsRate);
}

void BM_Lex(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& item : corpus().items) {
      lang::LexResult r = lang::lex(item);
      benchmark::DoNotOptimize(r);
    }
  }
  report(state);
}

void BM_Parse(benchmark::State& state) {
  for (auto _ : state) {
    for (const lang::TokenStream& tokens : lexed()) {
      auto item = lang::parse_item(tokens);
      benchmark::DoNotOptimize(item);
    }
  }
  report(state);
}

void BM_PrintBack(benchmark::State& state) {
  for (auto _ : state) {
    for (const lang::ItemDefinition& item : parsed()) {
      lang::TokenStream out = lang::to_token_stream(item);
      benchmark::DoNotOptimize(out);
    }
  }
  report(state);
}

// The target figure: tokens in, tree, tokens out.
void BM_ParsePrintBack(benchmark::State& state) {
  for (auto _ : state) {
    for (const lang::TokenStream& tokens : lexed()) {
      auto item = lang::parse_item(tokens);
      lang::TokenStream out = lang::to_token_stream(*item);
      benchmark::DoNotOptimize(out);
    }
  }
  report(state);
}

void BM_LexParsePrintBack(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& source : corpus().items) {
      lang::LexResult r = lang::lex(source);
      auto item = lang::parse_item(r.tokens);
      lang::TokenStream out = lang::to_token_stream(*item);
      benchmark::DoNotOptimize(out);
    }
  }
  report(state);
}

// One generated item of n fields (and an enum of n variants): the cost per
// field must not grow with n.
std::string wide_item(std::int64_t n, bool as_enum) {
  std::string src = as_enum ? "pub enum Wide<'a, T: Clone> {\n" : "pub struct Wide<'a, T: Clone> {\n";
  for (std::int64_t i = 0; i < n; ++i) {
    const std::string k = std::to_string(i);
    src += as_enum ? "    #[doc = \"v\"] V" + k + "(Vec<Option<(u8, &'a str)>>, T) = " + k + ",\n"
                   : "    #[doc = \"f\"] pub f" + k + ": Vec<Option<(u8, &'a T)>>,\n";
  }
  return src + "}\n";
}

void wide(benchmark::State& state, bool as_enum) {
  const std::string src = wide_item(state.range(0), as_enum);
  const lang::TokenStream tokens = lang::lex(src).tokens;
  for (auto _ : state) {
    auto item = lang::parse_item(tokens);
    lang::TokenStream out = lang::to_token_stream(*item);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * src.size()));
  state.SetComplexityN(state.range(0));
}

void BM_ParsePrintBackWideStruct(benchmark::State& state) { wide(state, false); }
void BM_ParsePrintBackWideEnum(benchmark::State& state) { wide(state, true); }

BENCHMARK(BM_Lex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintBack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParsePrintBack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LexParsePrintBack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParsePrintBackWideStruct)->RangeMultiplier(10)->Range(10, 10000)->Complexity();
BENCHMARK(BM_ParsePrintBackWideEnum)->RangeMultiplier(10)->Range(10, 10000)->Complexity();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  parsed();  // the corpus is read before the clock runs
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
