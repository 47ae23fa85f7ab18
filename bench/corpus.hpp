// The item corpus of the benchmarks: every struct, enum and union at the top
// level (or in inline modules) of the Rust sources under a directory, cut out
// as source text. Without the directory, the committed items of
// bench/fallback_items.hpp stand in.
//
// QUENZEL_BENCH_CORPUS names the directory (default: Debian's crate sources,
// /usr/share/cargo/registry); "builtin" forces the committed items.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "bench/fallback_items.hpp"
#include "lang/lexer.hpp"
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

inline bool is_bracket_group(const lang::TokenTree& t, lang::Delimiter d) {
  const lang::Group* g = t.group();
  return g && g->delimiter() == d;
}

// Appends the source text of each item among `ts` (one token level).
inline void cut_items(std::string_view src, const lang::TokenStream& ts, const lang::SpanTable& spans,
                      std::vector<std::string>& out) {
  using lang::Delimiter;
  const std::size_t n = ts.size();
  std::size_t i = 0;
  while (i < n) {
    const std::size_t start = i;
    while (i + 1 < n && ts[i].is_punct('#') && is_bracket_group(ts[i + 1], Delimiter::Bracket)) i += 2;
    if (i < n && ts[i].is_ident("pub")) {
      ++i;
      if (i < n && is_bracket_group(ts[i], Delimiter::Parenthesis)) ++i;
    }
    if (i + 1 < n && ts[i + 1].ident() &&
        (ts[i].is_ident("struct") || ts[i].is_ident("enum") || ts[i].is_ident("union"))) {
      // A struct ends at its `;` or its braces; enums and unions at their braces.
      std::size_t end = i + 2;
      while (end < n && !ts[end].is_punct(';') && !is_bracket_group(ts[end], Delimiter::Brace)) ++end;
      if (end < n) {
        const std::size_t lo = spans.at(ts[start].span().lo).byte_lo;
        const std::size_t hi = spans.at(ts[end].span().hi).byte_hi;
        out.emplace_back(src.substr(lo, hi - lo));
        i = end + 1;
        continue;
      }
    }
    if (i + 2 < n && ts[i].is_ident("mod") && ts[i + 1].ident() &&
        is_bracket_group(ts[i + 2], Delimiter::Brace)) {
      cut_items(src, ts[i + 2].group()->stream(), spans, out);
      i += 3;
      continue;
    }
    i = std::max(i, start + 1);
  }
}

// Keeps the items that lex and parse, counting the others.
inline void add_source(Corpus& corpus, std::string_view src) {
  lang::LexResult file = lang::lex(src);
  if (file.error) return;
  std::vector<std::string> items;
  cut_items(src, file.tokens, file.spans, items);
  for (std::string& item : items) {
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
    // Sorted, so that the same installed crates give the same corpus.
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (it->is_regular_file(ec) && it->path().extension() == ".rs") files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
      std::ifstream in(path, std::ios::binary);
      std::string src((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      detail::add_source(corpus, src);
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
