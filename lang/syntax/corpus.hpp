// Real-world test input: the struct, enum and union definitions cut out of
// Rust source files (used by the corpus test and the benchmark).
#pragma once

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "lang/tokens.hpp"
#include "lang/vec.hpp"

namespace quenzel::lang::corpus {

// Macro templates: `$name`, or a `#` that starts no attribute (`#full`).
inline bool is_template(const TokenStream& s) {
  const auto& t = s.trees();
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].is_punct('$')) return true;
    if (t[i].is_punct('#') && (i + 1 >= t.size() || !(t[i + 1].group() || t[i + 1].is_punct('!'))))
      return true;
    if (const Group* g = t[i].group(); g && is_template(g->stream())) return true;
  }
  return false;
}

// Every `[attrs] [vis] struct|enum|union Name ...` at any depth of `tokens`,
// up to its `;` or body, as written. Definitions inside macro arguments
// and templates (`$x`, `#marker`) are left out.
inline void cut_items(const TokenStream& tokens, Vec<TokenStream>& out) {
  const auto& t = tokens.trees();
  for (std::size_t i = 0; i < t.size(); ++i) {
    // Macro arguments may use a syntax of their own: only real items count.
    if (const Group* g = t[i].group(); g && !(i > 0 && t[i - 1].is_punct('!')))
      cut_items(g->stream(), out);
    bool keyword = t[i].is_ident("struct") || t[i].is_ident("enum") || t[i].is_ident("union");
    if (!keyword || i + 1 >= t.size() || !t[i + 1].ident()) continue;
    std::size_t start = i;
    for (;;) {
      if (start >= 2 && t[start - 1].group() && t[start - 1].group()->delimiter() == Delimiter::Parenthesis &&
          t[start - 2].is_ident("pub"))
        start -= 2;
      else if (start >= 1 && t[start - 1].is_ident("pub"))
        start -= 1;
      else if (start >= 2 && t[start - 1].group() && t[start - 1].group()->delimiter() == Delimiter::Bracket &&
               t[start - 2].is_punct('#'))
        start -= 2;
      else
        break;
    }
    int angle = 0;
    std::size_t end = 0;
    for (std::size_t j = i + 2; j < t.size(); ++j) {
      if (t[j].is_punct('<')) ++angle;
      if (t[j].is_punct('>') && !(j > 0 && t[j - 1].is_punct('-'))) --angle;
      const Group* g = t[j].group();
      if (angle <= 0 && (t[j].is_punct(';') || (g && g->delimiter() == Delimiter::Brace))) {
        end = j + 1;
        break;
      }
    }
    if (!end) continue;
    TokenStream item;
    for (std::size_t k = start; k < end; ++k) item.push(t[k]);
    if (!is_template(item)) out.push_back(std::move(item));
  }
}

inline Vec<std::filesystem::path> rust_files(const std::filesystem::path& dir) {
  Vec<std::filesystem::path> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->path().extension() == ".rs") files.push_back(it->path());
  std::sort(files.begin(), files.end());
  return files;
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The crate source folders under the Debian registry whose names start
// with one of `prefixes` (`syn-` matches `syn-1.0.107`).
inline Vec<std::filesystem::path> crate_dirs(std::initializer_list<const char*> prefixes) {
  Vec<std::filesystem::path> dirs;
  const std::filesystem::path registry = "/usr/share/cargo/registry";
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(registry, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    for (const char* p : prefixes)
      if (name.rfind(p, 0) == 0 && name.size() > std::string(p).size() &&
          std::isdigit(static_cast<unsigned char>(name[std::string(p).size()])))
        dirs.push_back(it->path());
  }
  std::sort(dirs.begin(), dirs.end());
  return dirs;
}

}  // namespace quenzel::lang::corpus
