// The item corpus of the benchmarks: the struct, enum and union definitions
// of the Rust sources under a directory (cut out as the corpus test does,
// lang/syntax/corpus.hpp), as source text. Without the directory, the
// committed items of bench/fallback_items.hpp stand in.
//
// QUENZEL_BENCH_CORPUS names the directory (default: Debian's crate sources,
// /usr/share/cargo/registry); "builtin" forces the committed items.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bench/fallback_items.hpp"
#include "lang/lexer.hpp"
#include "lang/syntax/corpus.hpp"
#include "lang/syntax/syntax.hpp"

namespace quenzel::bench {

struct Corpus {
  std::string origin;              // the directory, or "builtin"
  std::size_t files = 0;           // source files read
  std::vector<std::string> items;  // each one lexes and parses as an item
  std::size_t bytes = 0;           // of all items
  std::size_t refused = 0;         // cut out but not parsed (cut wrongly, or a fault)
};

namespace detail {

// Keeps the items that lex and parse on their own, counting the others.
inline void add_source(Corpus& corpus, std::string_view src) {
  lang::LexResult file = lang::lex(src);
  if (file.error) return;
  lang::Vec<lang::TokenStream> cut;
  lang::corpus::cut_items(file.tokens, cut);
  for (const lang::TokenStream& tokens : cut) {
    const std::size_t lo = file.spans.at(tokens[0].span().lo).byte_lo;
    const std::size_t hi = file.spans.at(tokens[tokens.size() - 1].span().hi).byte_hi;
    std::string item(src.substr(lo, hi - lo));
    lang::LexResult lexed = lang::lex(item);
    if (lexed.error || !lang::parse_item(lexed.tokens)) {
      ++corpus.refused;
      continue;
    }
    corpus.bytes += item.size();
    corpus.items.push_back(std::move(item));
  }
}

}  // namespace detail

inline Corpus load_corpus() {
  namespace fs = std::filesystem;
  const char* env = std::getenv("QUENZEL_BENCH_CORPUS");
  const std::string dir = env && *env ? env : "/usr/share/cargo/registry";
  Corpus corpus;
  std::error_code ec;
  if (dir != "builtin" && fs::is_directory(dir, ec)) {
    for (const fs::path& path : lang::corpus::rust_files(dir)) {
      detail::add_source(corpus, lang::corpus::read_file(path));
      ++corpus.files;
    }
    corpus.origin = dir;
  }
  if (corpus.items.empty()) {
    corpus = Corpus{};
    corpus.origin = "builtin";
    corpus.files = 1;
    detail::add_source(corpus, fallback_items);
  }
  std::fprintf(stderr, "corpus: %zu items, %.2f MB from %zu files of %s (%zu cut out but not parsed)\n",
               corpus.items.size(), static_cast<double>(corpus.bytes) / 1e6, corpus.files,
               corpus.origin.c_str(), corpus.refused);
  return corpus;
}

}  // namespace quenzel::bench
