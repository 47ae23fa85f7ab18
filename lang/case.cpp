#include "lang/case.hpp"

#include <cstdint>

#include "lang/unicode.hpp"
#include "lang/vec.hpp"

namespace quenzel::lang {
namespace {

enum class Kind : std::uint8_t { Delimiter, Upper, Lower, Digit, Other };

struct Cluster {
  std::size_t begin, end;
  Kind kind;
};

// A cluster is upper case when its upper- and lowercase mappings differ and
// it equals its uppercase mapping; lower case likewise. No mapping is empty,
// so a cluster equals its mapping exactly when each character maps to itself.
Kind classify(Str cluster) {
  if (cluster.size() == 1) {
    const char c = cluster[0];
    if (c == '_' || c == '-' || c == ' ') return Kind::Delimiter;
    if (c >= '0' && c <= '9') return Kind::Digit;
    if (c >= 'A' && c <= 'Z') return Kind::Upper;
    if (c >= 'a' && c <= 'z') return Kind::Lower;
  }
  bool upper_fixed = true, lower_fixed = true;
  for (std::size_t pos = 0; pos < cluster.size();) {
    const char32_t c = unicode::decode_utf8(cluster, pos);
    upper_fixed = upper_fixed && !unicode::upper_changes(c);
    lower_fixed = lower_fixed && !unicode::lower_changes(c);
  }
  if (upper_fixed && !lower_fixed) return Kind::Upper;
  if (lower_fixed && !upper_fixed) return Kind::Lower;
  return Kind::Other;
}

// Whether a word ends after cluster `i` (not a delimiter) by letter case and digits.
bool case_boundary(const Vec<Cluster>& cs, std::size_t i) {
  if (i + 1 >= cs.size()) return false;
  const Kind a = cs[i].kind, b = cs[i + 1].kind;
  switch (a) {
    case Kind::Lower:
      return b == Kind::Upper || b == Kind::Digit;
    case Kind::Upper:
      if (b == Kind::Digit) return true;
      return b == Kind::Upper && i + 2 < cs.size() && cs[i + 2].kind == Kind::Lower;
    case Kind::Digit:
      return b == Kind::Lower || b == Kind::Upper;
    default:
      return false;
  }
}

enum class WordCase { Lower, Upper, Capital };

}  // namespace

String apply_case(Str name, LetterCase letter_case) {
  Vec<Cluster> clusters;
  clusters.reserve(name.size());
  for (std::size_t pos = 0; pos < name.size();) {
    const std::size_t end = unicode::grapheme_end(name, pos);
    clusters.push_back({pos, end, classify(name.substr(pos, end - pos))});
    pos = end;
  }

  WordCase word_case = WordCase::Lower;
  Str joiner;
  switch (letter_case) {
    case LetterCase::Lower:
    case LetterCase::Camel:
      break;
    case LetterCase::Upper:
      word_case = WordCase::Upper;
      break;
    case LetterCase::Pascal:
      word_case = WordCase::Capital;
      break;
    case LetterCase::Snake:
      joiner = "_";
      break;
    case LetterCase::ScreamingSnake:
      word_case = WordCase::Upper, joiner = "_";
      break;
    case LetterCase::Kebab:
      joiner = "-";
      break;
    case LetterCase::ScreamingKebab:
      word_case = WordCase::Upper, joiner = "-";
      break;
  }

  String out;
  out.reserve(name.size() + clusters.size());
  bool first_word = true;
  // Appends the clusters [from, to) as one word.
  auto emit = [&](std::size_t from, std::size_t to) {
    if (!first_word) out += joiner;
    const WordCase wc =
        letter_case == LetterCase::Camel && !first_word ? WordCase::Capital : word_case;
    first_word = false;
    if (from == to) return;
    const Str word =
        name.substr(clusters[from].begin, clusters[to - 1].end - clusters[from].begin);
    switch (wc) {
      case WordCase::Lower:
        unicode::append_lower(out, word);
        break;
      case WordCase::Upper:
        unicode::append_upper(out, word);
        break;
      case WordCase::Capital: {
        // The first character, not the first cluster: a mark in its cluster
        // is lowercased with the rest (U+0345 has an uppercase mapping).
        std::size_t head = 0;
        unicode::decode_utf8(word, head);
        unicode::append_upper(out, word.substr(0, head));
        unicode::append_lower(out, word.substr(head));
        break;
      }
    }
  };

  std::size_t word_start = 0;
  for (std::size_t i = 0; i < clusters.size(); ++i) {
    if (clusters[i].kind == Kind::Delimiter) {
      emit(word_start, i);
      word_start = i + 1;
    } else if (case_boundary(clusters, i)) {
      emit(word_start, i + 1);
      word_start = i + 1;
    }
  }
  emit(word_start, clusters.size());
  return out;
}

}  // namespace quenzel::lang
