#include "lang/unicode.hpp"

#include "lang/unicode_tables.hpp"
#include "lang/vec.hpp"

namespace quenzel::lang::unicode {
namespace {

// The first element in [first, last) for which `before` is false; `before`
// holds for a prefix of the range (the tables are sorted).
template <class T, class F>
const T* partition_point(const T* first, const T* last, F before) {
  while (first != last) {
    const T* mid = first + (last - first) / 2;
    if (before(*mid)) {
      first = mid + 1;
    } else {
      last = mid;
    }
  }
  return first;
}

template <class T, std::size_t N>
const T* end_of(const T (&table)[N]) {
  return table + N;
}

template <std::size_t N>
bool in_ranges(const tables::Range (&ranges)[N], char32_t c) {
  // First range whose end is not below c; c is in it if it starts at or before c.
  auto it = partition_point(ranges, end_of(ranges),
                                 [c](const tables::Range& r) { return r.hi < c; });
  return it != end_of(ranges) && it->lo <= c;
}

bool is_ascii_alpha(char32_t c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

using tables::GraphemeBreak;

GraphemeBreak grapheme_break(char32_t c) {
  if (c < 0x80) {
    if (c == '\r') return GraphemeBreak::CR;
    if (c == '\n') return GraphemeBreak::LF;
    return c < 0x20 || c == 0x7F ? GraphemeBreak::Control : GraphemeBreak::Other;
  }
  constexpr char32_t hangul_first = 0xAC00, hangul_last = 0xD7A3;
  if (c >= hangul_first && c <= hangul_last) {
    return (c - hangul_first) % 28 == 0 ? GraphemeBreak::LV : GraphemeBreak::LVT;
  }
  const auto& table = tables::grapheme_breaks;
  auto it = partition_point(table, end_of(table),
                                 [c](const tables::BreakRange& r) { return r.hi < c; });
  return it != end_of(table) && it->lo <= c ? it->value : GraphemeBreak::Other;
}

// How much of `Extended_Pictographic Extend* ZWJ` the cluster ends with; after
// the whole of it, another pictographic joins the cluster (an emoji sequence).
enum class Emoji : std::uint8_t { None, Pictographic, PictographicZwj };

// Whether `prev` and `next` stay in one cluster. `emoji` and `regional`
// (the run of regional indicators ending at `prev`) describe the cluster so far.
bool no_break(GraphemeBreak prev, GraphemeBreak next, Emoji emoji, unsigned regional) {
  using enum GraphemeBreak;
  // The tests run in order of precedence: CR LF has to be accepted before the next two lines break
  // around control characters.
  if (prev == CR && next == LF) return true;
  if (prev == CR || prev == LF || prev == Control) return false;
  if (next == CR || next == LF || next == Control) return false;
  if (prev == L && (next == L || next == V || next == LV || next == LVT)) return true;
  if ((prev == LV || prev == V) && (next == V || next == T)) return true;
  if ((prev == LVT || prev == T) && next == T) return true;
  if (next == Extend || next == ZWJ || next == SpacingMark || prev == Prepend) return true;
  if (next == ExtendedPictographic && emoji == Emoji::PictographicZwj) return true;
  // Indicators pair up from the start of the run: the second sees a count of 1 and joins, the
  // third sees 2 and starts a new cluster.
  if (prev == RegionalIndicator && next == RegionalIndicator) return regional % 2 == 1;
  return false;
}

// Moves the emoji state past `next`. Marks may sit between the pictographic and the ZWJ, but one
// after the ZWJ resets the state, as does a second ZWJ.
Emoji advance(Emoji emoji, GraphemeBreak next) {
  switch (next) {
    case GraphemeBreak::ExtendedPictographic:
      return Emoji::Pictographic;
    case GraphemeBreak::Extend:
      return emoji == Emoji::Pictographic ? emoji : Emoji::None;
    case GraphemeBreak::ZWJ:
      return emoji == Emoji::Pictographic ? Emoji::PictographicZwj : Emoji::None;
    default:
      return Emoji::None;
  }
}

const tables::CaseMapping* find_mapping(const tables::CaseMapping* first,
                                        const tables::CaseMapping* last, char32_t c) {
  auto it =
      partition_point(first, last, [c](const tables::CaseMapping& m) { return m.from < c; });
  return it != last && it->from == c ? it : nullptr;
}

template <std::size_t N>
void append_mapped(String& out, Str text, const tables::CaseMapping (&table)[N],
                   char32_t ascii_from, int ascii_delta) {
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = decode_utf8(text, pos);
    if (c < 0x80) {
      const bool maps = c >= ascii_from && c < ascii_from + 26;
      out.push_back(static_cast<char>(maps ? static_cast<int>(c) + ascii_delta : c));
      continue;
    }
    const tables::CaseMapping* m = find_mapping(table, end_of(table), c);
    if (!m) {
      append_utf8(out, c);
      continue;
    }
    for (char32_t to : m->to) {
      if (to == 0) break;
      append_utf8(out, to);
    }
  }
}

// Hangul syllables decompose and compose by arithmetic.
constexpr char32_t hangul_s = 0xAC00, hangul_l = 0x1100, hangul_v = 0x1161, hangul_t = 0x11A7;
// The 28 trailing positions include none at all, so `hangul_t` is one below the first trailing
// consonant, U+11A8. Each leading consonant covers 21 * 28 = 588 syllables, and all 19 cover
// 11172, ending at U+D7A3.
constexpr char32_t hangul_l_count = 19, hangul_v_count = 21, hangul_t_count = 28;
constexpr char32_t hangul_n_count = hangul_v_count * hangul_t_count, hangul_s_count = hangul_l_count * hangul_n_count;

std::uint8_t combining_class(char32_t c) {
  if (c < 0x300) return 0;
  const auto& table = tables::combining_classes;
  auto it = partition_point(table, end_of(table),
                                 [c](const tables::ClassRange& r) { return r.hi < c; });
  return it != end_of(table) && it->lo <= c ? it->value : 0;
}

// The full canonical decomposition of `c`, appended.
void decompose(char32_t c, Vec<char32_t>& out) {
  if (c >= hangul_s && c < hangul_s + hangul_s_count) {
    const char32_t s = c - hangul_s;
    out.push_back(hangul_l + s / hangul_n_count);
    out.push_back(hangul_v + s % hangul_n_count / hangul_t_count);
    if (s % hangul_t_count != 0) out.push_back(hangul_t + s % hangul_t_count);
    return;
  }
  const auto& table = tables::decompositions;
  auto it = partition_point(table, end_of(table),
                                 [c](const tables::Decomposition& d) { return d.from < c; });
  if (c < 0xC0 || it == end_of(table) || it->from != c) {
    out.push_back(c);
    return;
  }
  decompose(it->to[0], out);
  if (it->to[1]) decompose(it->to[1], out);
}

// The primary composite of `a` and `b`, or 0.
char32_t compose(char32_t a, char32_t b) {
  if (a >= hangul_l && a < hangul_l + hangul_l_count && b >= hangul_v && b < hangul_v + hangul_v_count)
    return hangul_s + ((a - hangul_l) * hangul_v_count + (b - hangul_v)) * hangul_t_count;
  if (a >= hangul_s && a < hangul_s + hangul_s_count && (a - hangul_s) % hangul_t_count == 0 && b > hangul_t &&
      b < hangul_t + hangul_t_count)
    return a + (b - hangul_t);
  const auto& table = tables::compositions;
  auto it = partition_point(table, end_of(table), [a, b](const tables::Composition& c) {
    return c.first < a || (c.first == a && c.second < b);
  });
  return it != end_of(table) && it->first == a && it->second == b ? it->composite : 0;
}

}  // namespace

String to_nfc(Str text) {
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return String(text);

  Vec<char32_t> chars;
  chars.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) decompose(decode_utf8(text, pos), chars);
  // Canonical order: marks sorted by combining class, stably, between starters.
  for (std::size_t i = 1; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    const std::uint8_t cc = combining_class(c);
    if (cc == 0) continue;
    std::size_t j = i;
    for (; j > 0 && combining_class(chars[j - 1]) > cc; --j) chars[j] = chars[j - 1];
    chars[j] = c;
  }
  // Canonical composition: each mark or starter joins the last starter
  // when nothing between them blocks it.
  std::size_t kept = 0, starter = static_cast<std::size_t>(-1);
  int last_class = -1;  // of the last character kept after the starter; -1: none
  for (const char32_t c : chars) {
    const std::uint8_t cc = combining_class(c);
    if (starter != static_cast<std::size_t>(-1) && (last_class < 0 || last_class < cc)) {
      if (const char32_t composite = compose(chars[starter], c)) {
        chars[starter] = composite;
        continue;
      }
    }
    if (cc == 0) {
      starter = kept;
      last_class = -1;
    } else {
      last_class = cc;
    }
    chars[kept++] = c;
  }
  String out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < kept; ++i) append_utf8(out, chars[i]);
  return out;
}

bool is_xid_start(char32_t c) {
  if (c < 0x80) return is_ascii_alpha(c);
  return in_ranges(tables::xid_start, c);
}

bool is_xid_continue(char32_t c) {
  // `_` continues a name but does not pass is_xid_start, so callers that accept `_x` have to test
  // for it themselves.
  if (c < 0x80) return is_ascii_alpha(c) || (c >= '0' && c <= '9') || c == '_';
  return in_ranges(tables::xid_continue, c);
}

bool is_grapheme_extend(char32_t c) { return c >= 0x300 && in_ranges(tables::grapheme_extend, c); }

bool is_printable(char32_t c) {
  if (c < 0x80) return c >= 0x20 && c < 0x7F;
  return !in_ranges(tables::debug_escaped, c);
}

char32_t decode_utf8(Str text, std::size_t& pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b0 = byte(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  std::size_t len;
  char32_t c;
  char32_t min;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, c = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, c = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    ++pos;
    return 0xFFFD;
  }
  if (text.size() - pos < len) {
    ++pos;
    return 0xFFFD;
  }
  for (std::size_t i = 1; i < len; ++i) {
    const unsigned char b = byte(pos + i);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    c = (c << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are not scalars.
  if (c < min || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
    ++pos;
    return 0xFFFD;
  }
  pos += len;
  return c;
}

std::size_t grapheme_end(Str text, std::size_t pos) {
  if (pos >= text.size()) return text.size();
  GraphemeBreak prev = grapheme_break(decode_utf8(text, pos));
  Emoji emoji = advance(Emoji::None, prev);
  unsigned regional = prev == GraphemeBreak::RegionalIndicator ? 1 : 0;
  while (pos < text.size()) {
    std::size_t next_pos = pos;
    const GraphemeBreak next = grapheme_break(decode_utf8(text, next_pos));
    if (!no_break(prev, next, emoji, regional)) break;
    emoji = advance(emoji, next);
    regional = next == GraphemeBreak::RegionalIndicator ? regional + 1 : 0;
    prev = next;
    pos = next_pos;
  }
  return pos;
}

void append_lower(String& out, Str text) {
  append_mapped(out, text, tables::lower_mappings, 'A', 'a' - 'A');
}

void append_upper(String& out, Str text) {
  append_mapped(out, text, tables::upper_mappings, 'a', 'A' - 'a');
}

bool lower_changes(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  const auto& table = tables::lower_mappings;
  return find_mapping(table, end_of(table), c) != nullptr;
}

bool upper_changes(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z';
  const auto& table = tables::upper_mappings;
  return find_mapping(table, end_of(table), c) != nullptr;
}

void append_utf8(String& out, char32_t c) {
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;  // keep the output valid UTF-8
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace quenzel::lang::unicode
