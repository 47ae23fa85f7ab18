#include "src/fmt/parsing.hpp"

#include <limits>

#include "lang/unicode.hpp"

namespace quenzel::fmt::parsing {

// The grammar is written as plain rules over the remaining text: each rule
// takes the text by reference and moves it past its match only when it
// matches, so the next alternative starts where the failed one did.
// Alternatives are tried in order, and a made choice is never undone.
namespace {

using Text = lang::Str;

// The character at the start, and where it ends; nothing at the end.
bool peek_char(Text in, char32_t& c, std::size_t& len) {
  if (in.empty()) return false;
  std::size_t pos = 0;
  c = lang::unicode::decode_utf8(in, pos);
  len = pos;
  return true;
}

bool eat(Text& in, char c) {
  if (in.empty() || in.front() != c) return false;
  in.remove_prefix(1);
  return true;
}

bool eat_str(Text& in, Text s) {
  if (in.substr(0, s.size()) != s) return false;
  in.remove_prefix(s.size());
  return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// One or more ASCII digits, in decimal; a value too large for a size fails.
bool integer(Text& in, std::size_t& value) {
  std::size_t n = 0;
  std::size_t v = 0;
  while (n < in.size() && is_digit(in[n])) {
    const std::size_t d = static_cast<std::size_t>(in[n] - '0');
    if (v > (std::numeric_limits<std::size_t>::max() - d) / 10) return false;
    v = v * 10 + d;
    ++n;
  }
  if (n == 0) return false;
  in.remove_prefix(n);
  value = v;
  return true;
}

// Characters of the identifier-continue class, as many as there are.
std::size_t xid_continue_run(Text in) {
  std::size_t n = 0;
  char32_t c;
  std::size_t len;
  while (peek_char(in.substr(n), c, len) && lang::unicode::is_xid_continue(c)) n += len;
  return n;
}

// An identifier-start character and its tail, or `_` and a non-empty tail.
bool identifier(Text& in, Text& value) {
  char32_t c;
  std::size_t len;
  if (!peek_char(in, c, len)) return false;
  std::size_t n = 0;
  if (lang::unicode::is_xid_start(c)) {
    n = len + xid_continue_run(in.substr(len));
  } else if (c == '_') {
    const std::size_t tail = xid_continue_run(in.substr(1));
    if (tail == 0) return false;
    n = 1 + tail;
  } else {
    return false;
  }
  value = in.substr(0, n);
  in.remove_prefix(n);
  return true;
}

bool argument(Text& in, Argument& arg) {
  if (Text name; identifier(in, name)) {
    arg = Argument{Argument::Kind::Identifier, 0, name};
    return true;
  }
  if (std::size_t n; integer(in, n)) {
    arg = Argument{Argument::Kind::Integer, n, {}};
    return true;
  }
  return false;
}

// An argument immediately followed by `$`.
bool parameter(Text& in, Argument& arg) {
  Text at = in;
  Argument a;
  if (!argument(at, a) || !eat(at, '$')) return false;
  in = at;
  arg = a;
  return true;
}

bool count(Text& in, Count& out) {
  if (Argument a; parameter(in, a)) {
    out = Count{Count::Kind::Parameter, 0, a};
    return true;
  }
  if (std::size_t n; integer(in, n)) {
    out = Count{Count::Kind::Integer, n, {}};
    return true;
  }
  return false;
}

bool precision(Text& in, Precision& out) {
  if (Count c; count(in, c)) {
    out = Precision{Precision::Kind::Count, c};
    return true;
  }
  if (eat(in, '*')) {
    out = Precision{Precision::Kind::Star, {}};
    return true;
  }
  return false;
}

bool align(Text& in, Align& out) {
  if (eat(in, '<')) return out = Align::Left, true;
  if (eat(in, '^')) return out = Align::Center, true;
  if (eat(in, '>')) return out = Align::Right, true;
  return false;
}

// Any one character followed by an alignment (the fill), else an alignment.
bool fill_align(Text& in, FillAlign& out) {
  char32_t c;
  std::size_t len;
  if (peek_char(in, c, len)) {
    Text at = in.substr(len);
    if (Align a; align(at, a)) {
      in = at;
      out = FillAlign{c, a};
      return true;
    }
  }
  if (Align a; align(in, a)) {
    out = FillAlign{lang::nullopt, a};
    return true;
  }
  return false;
}

// Two-character forms first, so that `x?` is not `x` and a stray `?`; no
// letter is Display only where the placeholder closes.
bool type(Text& in, Type& out) {
  struct Form {
    Text text;
    Type::Value value;
  };
  static constexpr Form kForms[] = {
      {"x?", Type::LowerDebug}, {"X?", Type::UpperDebug}, {"?", Type::Debug},     {"o", Type::Octal},
      {"x", Type::LowerHex},    {"X", Type::UpperHex},    {"p", Type::Pointer},   {"b", Type::Binary},
      {"e", Type::LowerExp},    {"E", Type::UpperExp},
  };
  for (const Form& f : kForms) {
    if (eat_str(in, f.text)) {
      out = f.value;
      return true;
    }
  }
  if (!in.empty() && in.front() == '}') {
    out = Type::Display;
    return true;
  }
  return false;
}

bool format_spec(Text& in, FormatSpec& out) {
  Text at = in;
  FormatSpec spec;
  if (FillAlign fa; fill_align(at, fa)) spec.align = fa;
  if (eat(at, '+'))
    spec.sign = Sign::Plus;
  else if (eat(at, '-'))
    spec.sign = Sign::Minus;
  if (eat(at, '#')) spec.alternate = Alternate{};
  // A `0` is the flag only when a character other than `$` follows it:
  // `{:0$}` is the width parameter 0.
  if (at.size() >= 2 && at[0] == '0') {
    char32_t next;
    std::size_t len;
    if (peek_char(at.substr(1), next, len) && next != '$') {
      spec.zero_padding = ZeroPadding{};
      at.remove_prefix(1);
    }
  }
  if (Count w; count(at, w)) spec.width = w;
  // The period commits: a precision must follow it.
  if (eat(at, '.')) {
    Precision p;
    if (!precision(at, p)) return false;
    spec.precision = p;
  }
  if (!type(at, spec.ty)) return false;
  in = at;
  out = spec;
  return true;
}

bool format_rule(Text& in, Format& out) {
  Text at = in;
  if (!eat(at, '{')) return false;
  Format f;
  if (Argument a; argument(at, a)) f.arg = a;
  // The colon commits: a spec must follow it.
  if (eat(at, ':')) {
    FormatSpec spec;
    if (!format_spec(at, spec)) return false;
    f.spec = spec;
  }
  if (!eat(at, '}')) return false;
  in = at;
  out = f;
  return true;
}

// One or more characters up to the next `{` or `}` or the end.
bool text(Text& in) {
  std::size_t n = 0;
  while (n < in.size() && in[n] != '{' && in[n] != '}') ++n;
  if (n == 0) return false;
  in.remove_prefix(n);
  return true;
}

}  // namespace

lang::Str Type::trait_name() const {
  switch (value_) {
    case Display: return "Display";
    case Debug:
    case LowerDebug:
    case UpperDebug: return "Debug";
    case Octal: return "Octal";
    case LowerHex: return "LowerHex";
    case UpperHex: return "UpperHex";
    case Pointer: return "Pointer";
    case Binary: return "Binary";
    case LowerExp: return "LowerExp";
    case UpperExp: return "UpperExp";
  }
  return "Display";
}

lang::Optional<FormatMatch> format(lang::Str input) {
  Text at = input;
  Format f;
  if (!format_rule(at, f)) return lang::nullopt;
  return FormatMatch{at, f};
}

lang::Optional<FormatString> format_string(lang::Str input) {
  Text at = input;
  FormatString out;
  text(at);
  for (;;) {
    // Escapes before placeholders: `{{x}}` is text.
    if (eat_str(at, "{{") || eat_str(at, "}}")) continue;
    if (Format f; format_rule(at, f)) {
      out.formats.push_back(f);
      continue;
    }
    if (text(at)) continue;
    break;
  }
  if (!at.empty()) return lang::nullopt;
  return out;
}

}  // namespace quenzel::fmt::parsing
