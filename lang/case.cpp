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

// Whether a word ends between clusters of kinds `a` and `b`, `c` being the
// kind after `b`; a missing one counts as a delimiter.
bool case_boundary(Kind a, Kind b, Kind c) {
  switch (a) {
    case Kind::Lower:
      return b == Kind::Upper || b == Kind::Digit;
    case Kind::Upper:
      return b == Kind::Digit || (b == Kind::Upper && c == Kind::Lower);
    case Kind::Digit:
      return b == Kind::Lower || b == Kind::Upper;
    default:
      return false;
  }
}

enum class WordCase { Lower, Upper, Capital };

struct Style {
  WordCase word_case = WordCase::Lower;
  char joiner = 0;  // none
};

Style style_of(LetterCase letter_case) {
  switch (letter_case) {
    case LetterCase::Lower:
    case LetterCase::Camel:
      return {};
    case LetterCase::Upper:
      return {WordCase::Upper, 0};
    case LetterCase::Pascal:
      return {WordCase::Capital, 0};
    case LetterCase::Snake:
      return {WordCase::Lower, '_'};
    case LetterCase::ScreamingSnake:
      return {WordCase::Upper, '_'};
    case LetterCase::Kebab:
      return {WordCase::Lower, '-'};
    case LetterCase::ScreamingKebab:
      return {WordCase::Upper, '-'};
  }
  return {};
}

Kind ascii_kind(char c) {
  if (c == '_' || c == '-' || c == ' ') return Kind::Delimiter;
  if (c >= '0' && c <= '9') return Kind::Digit;
  if (c >= 'A' && c <= 'Z') return Kind::Upper;
  if (c >= 'a' && c <= 'z') return Kind::Lower;
  return Kind::Other;
}

}  // namespace

std::size_t apply_case_ascii(Str name, LetterCase letter_case, char* out) {
  const std::size_t n = name.size();
  for (char c : name)
    if (c < 0x20 || c > 0x7e) return Str::npos;  // a CR LF pair would be one cluster too
  const Style style = style_of(letter_case);
  char* const start = out;
  bool first_word = true;
  // The bytes [from, to) as one word.
  auto emit = [&](std::size_t from, std::size_t to) {
    if (!first_word && style.joiner) *out++ = style.joiner;
    const WordCase wc = letter_case == LetterCase::Camel && !first_word ? WordCase::Capital : style.word_case;
    first_word = false;
    for (std::size_t i = from; i < to; ++i) {
      const char c = name[i];
      const bool upper = wc == WordCase::Upper || (wc == WordCase::Capital && i == from);
      if (upper)
        *out++ = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
      else
        *out++ = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
  };
  std::size_t word_start = 0;
  Kind a = n ? ascii_kind(name[0]) : Kind::Delimiter;
  Kind b = n > 1 ? ascii_kind(name[1]) : Kind::Delimiter;
  for (std::size_t i = 0; i < n; ++i) {
    const Kind c = i + 2 < n ? ascii_kind(name[i + 2]) : Kind::Delimiter;
    if (a == Kind::Delimiter) {
      emit(word_start, i);
      word_start = i + 1;
    } else if (case_boundary(a, b, c)) {
      emit(word_start, i + 1);
      word_start = i + 1;
    }
    a = b;
    b = c;
  }
  emit(word_start, n);
  return static_cast<std::size_t>(out - start);
}

String apply_case(Str name, LetterCase letter_case) {
  {
    String out;
    out.resize(2 * name.size() + 1);
    const std::size_t n = apply_case_ascii(name, letter_case, out.data());
    if (n != Str::npos) {
      out.resize(n);
      return out;
    }
  }
  Vec<Cluster> clusters;
  clusters.reserve(name.size());
  for (std::size_t pos = 0; pos < name.size();) {
    const std::size_t end = unicode::grapheme_end(name, pos);
    clusters.push_back({pos, end, classify(name.substr(pos, end - pos))});
    pos = end;
  }

  const Style style = style_of(letter_case);
  const WordCase word_case = style.word_case;
  const Str joiner(&style.joiner, style.joiner ? 1 : 0);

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
    } else if (case_boundary(clusters[i].kind, i + 1 < clusters.size() ? clusters[i + 1].kind : Kind::Delimiter,
                             i + 2 < clusters.size() ? clusters[i + 2].kind : Kind::Delimiter)) {
      emit(word_start, i + 1);
      word_start = i + 1;
    }
  }
  emit(word_start, clusters.size());
  return out;
}

}  // namespace quenzel::lang
