#include "lang/syntax/lit.hpp"

#include "lang/unicode.hpp"

namespace quenzel::lang {

// ---------------------------------------------------------------- Lifetime

Lifetime::Lifetime(String name, Span span) : apostrophe(span), ident(std::move(name), span) {
  apostrophe.spacing = Spacing::Joint;
}

// The quote goes out as Joint whatever the field's spacing says, since a separated quote would not
// read back as a lifetime.
void Lifetime::to_tokens(TokenStream& out) const {
  out.push(Punct('\'', Spacing::Joint, apostrophe.spans[0]));
  out.push(ident);
}

bool detail::read_lifetime(ParseInput& input, Lifetime& lt) noexcept {
  auto step = input.cursor().lifetime();
  if (!step) return false;
  lt.apostrophe.spans[0] = step.apostrophe->span();
  lt.apostrophe.spacing = Spacing::Joint;
  lt.ident = *step.ident;
  input.advance_to(step.rest);
  return true;
}

SyntaxResult<Lifetime> Lifetime::parse(ParseInput& input) {
  Lifetime lt;
  if (!detail::read_lifetime(input, lt)) return input.error("expected lifetime");
  return lt;
}

// ---------------------------------------------------------------- text of literals

namespace {

bool is_hex(char c) { return unicode::is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
unsigned hex_digit(char c) {
  return unicode::is_ascii_digit(c) ? static_cast<unsigned>(c - '0') : static_cast<unsigned>((c | 0x20) - 'a' + 10);
}

// Where the suffix of a literal's text starts (its length when there is none).
std::size_t suffix_start(Str t) {
  if (t.empty()) return 0;
  char c = t[0];
  if (c == '"' || c == '\'' || c == 'r' || c == 'b' || c == 'c') {
    // Quoted forms: the suffix follows the closing quote and, for raw
    // strings, its hashes. A suffix holds neither quotes nor `#`.
    std::size_t q = 0;
    while (q < t.size() && (t[q] == 'b' || t[q] == 'r' || t[q] == 'c' || t[q] == '#')) ++q;
    if (q >= t.size()) return t.size();
    char quote = t[q];
    std::size_t last = t.rfind(quote);
    if (last == Str::npos) return t.size();
    std::size_t i = last + 1;
    while (i < t.size() && t[i] == '#') ++i;
    return i;
  }
  std::size_t i = 0;
  if (t.size() > 1 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    i = 2;
    while (i < t.size() && (is_hex(t[i]) || t[i] == '_')) ++i;
    return i;
  }
  if (t.size() > 1 && t[0] == '0' && (t[1] == 'b' || t[1] == 'o')) {
    i = 2;
    while (i < t.size() && (unicode::is_ascii_digit(t[i]) || t[i] == '_')) ++i;
    return i;
  }
  while (i < t.size() && (unicode::is_ascii_digit(t[i]) || t[i] == '_')) ++i;
  if (i + 1 < t.size() && t[i] == '.' && unicode::is_ascii_digit(t[i + 1])) {
    ++i;
    while (i < t.size() && (unicode::is_ascii_digit(t[i]) || t[i] == '_')) ++i;
  } else if (i < t.size() && t[i] == '.' && i + 1 == t.size()) {
    return t.size();  // `1.`
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    std::size_t digits = j;
    while (j < t.size() && (unicode::is_ascii_digit(t[j]) || t[j] == '_')) ++j;
    if (j > digits) i = j;
  }
  return i;
}

SyntaxLiteral::Kind kind_of(Str t) {
  using Kind = SyntaxLiteral::Kind;
  if (t.empty()) return Kind::Int;
  switch (t[0]) {
    case '"': return Kind::Str;
    case '\'': return Kind::Char;
    case 'r': return Kind::Str;
    case 'b': return t.size() > 1 && t[1] == '\'' ? Kind::Byte : Kind::ByteStr;
    case 'c': return Kind::CStr;
    default: break;
  }
  Str number = t.substr(0, suffix_start(t));
  Str suffix = t.substr(number.size());
  if (suffix == "f32" || suffix == "f64" || suffix == "f16" || suffix == "f128") return Kind::Float;
  if (number.size() > 1 && number[0] == '0' &&
      (number[1] == 'x' || number[1] == 'X' || number[1] == 'b' || number[1] == 'o'))
    return Kind::Int;
  if (number.find_first_of(".eE") != Str::npos) return Kind::Float;
  return Kind::Int;
}

// Appends the value of the escape at `t[i]` (just past the backslash) to
// `out`, advancing `i`; false when it is malformed.
bool unescape_one(Str t, std::size_t& i, String& out) {
  if (i >= t.size()) return false;
  char c = t[i++];
  switch (c) {
    case 'n': out += '\n'; return true;
    case 'r': out += '\r'; return true;
    case 't': out += '\t'; return true;
    case '\\': out += '\\'; return true;
    case '0': out += '\0'; return true;
    case '\'': out += '\''; return true;
    case '"': out += '"'; return true;
    case 'x': {
      if (i + 2 > t.size() || !is_hex(t[i]) || !is_hex(t[i + 1])) return false;
      unsigned v = static_cast<unsigned>(hex_digit(t[i]) * 16 + hex_digit(t[i + 1]));
      if (v > 0x7f) return false;
      out += static_cast<char>(v);
      i += 2;
      return true;
    }
    case 'u': {
      if (i >= t.size() || t[i] != '{') return false;
      ++i;
      std::uint32_t v = 0;
      int digits = 0;
      while (i < t.size() && t[i] != '}') {
        if (t[i] != '_') {
          if (!is_hex(t[i]) || ++digits > 6) return false;
          v = v * 16 + hex_digit(t[i]);
        }
        ++i;
      }
      if (i >= t.size() || digits == 0 || v > 0x10ffff || (v >= 0xd800 && v <= 0xdfff)) return false;
      ++i;
      unicode::append_utf8(out, static_cast<char32_t>(v));
      return true;
    }
    case '\n':
    case '\r': {
      // A line continuation: the newline and the whitespace after it vanish.
      while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r')) ++i;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

Optional<String> unescape_string_literal(Str t) {
  std::size_t end = suffix_start(t);
  Str body = t.substr(0, end);
  if (body.size() >= 2 && body[0] == 'r') {
    std::size_t hashes = 1;
    while (hashes < body.size() && body[hashes] == '#') ++hashes;
    hashes -= 1;
    std::size_t open = 1 + hashes;
    if (open >= body.size() || body[open] != '"') return nullopt;
    if (body.size() < open + 2 + hashes) return nullopt;
    std::size_t close = body.size() - hashes - 1;
    if (body[close] != '"' || close < open + 1) return nullopt;
    return String(body.substr(open + 1, close - open - 1));
  }
  if (body.size() < 2 || body.front() != '"' || body.back() != '"') return nullopt;
  Str inner = body.substr(1, body.size() - 2);
  String out;
  out.reserve(inner.size());
  for (std::size_t i = 0; i < inner.size();) {
    char c = inner[i];
    if (c == '\\') {
      ++i;
      if (!unescape_one(inner, i, out)) return nullopt;
    } else if (c == '\r' && i + 1 < inner.size() && inner[i + 1] == '\n') {
      out += '\n';
      i += 2;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

// ---------------------------------------------------------------- SyntaxStringLiteral

SyntaxStringLiteral::SyntaxStringLiteral(Str value, Span span)
    : token_(Literal::string(value, span)), value_(value) {}

Str SyntaxStringLiteral::suffix() const {
  Str t = token_.text();
  return t.substr(suffix_start(t));
}

Optional<SyntaxStringLiteral> SyntaxStringLiteral::from_token(const Literal& token) {
  Str t = token.text();
  if (t.empty() || (t[0] != '"' && t[0] != 'r')) return nullopt;
  auto value = unescape_string_literal(t);
  if (!value) return nullopt;
  return SyntaxStringLiteral(token, std::move(*value));
}

SyntaxResult<SyntaxStringLiteral> SyntaxStringLiteral::parse(ParseInput& input) {
  auto step = input.cursor().literal();
  if (step) {
    // Byte strings, numbers and the like are literal tokens too; from_token refuses them and
    // control falls through to the error.
    if (auto lit = from_token(*step.token)) {
      input.advance_to(step.rest);
      return std::move(*lit);
    }
  }
  return input.error("expected string literal");
}

// ---------------------------------------------------------------- SyntaxLiteral

SyntaxLiteral::SyntaxLiteral(Literal token) : token_(std::move(token)) {
  // Reads the text through the member, because the parameter has already been moved from.
  kind_ = kind_of(token_.get_if<Literal>()->text());
}

// The caller must pass `true` or `false`: the word is not checked here, and bool_value takes
// anything but `true` as false.
SyntaxLiteral SyntaxLiteral::boolean(Ident ident) {
  SyntaxLiteral lit;
  lit.token_ = std::move(ident);
  lit.kind_ = Kind::Bool;
  return lit;
}

Str SyntaxLiteral::suffix() const {
  const Literal* t = token();
  if (!t) return {};
  Str text = t->text();
  return text.substr(suffix_start(text));
}

Optional<SyntaxStringLiteral> SyntaxLiteral::as_string() const {
  if (kind_ != Kind::Str) return nullopt;
  return SyntaxStringLiteral::from_token(*token());
}

Span SyntaxLiteral::span() const {
  if (minus_) return minus_->span();
  if (const Literal* t = token()) return t->span();
  return bool_ident()->span();
}

void SyntaxLiteral::to_tokens(TokenStream& out) const {
  if (minus_) minus_->to_tokens(out);
  if (const Literal* t = token())
    out.push(*t);
  else
    out.push(*bool_ident());
}

namespace {

bool is_number(const Literal& l) {
  char c = l.text().empty() ? ' ' : l.text()[0];
  return c >= '0' && c <= '9';
}

// The literal starting at `at`, with the cursor after it.
struct LiteralAt {
  const Punct* minus = nullptr;
  const Literal* literal = nullptr;
  const Ident* boolean = nullptr;
  TokenCursor rest;
  // `minus` is left out because literal_at sets it only together with a number.
  explicit operator bool() const { return literal || boolean; }
};

LiteralAt literal_at(TokenCursor at) {
  if (auto lit = at.literal()) return {nullptr, lit.token, nullptr, lit.rest};
  if (auto id = at.ident()) {
    if (*id.token == "true" || *id.token == "false") return {nullptr, nullptr, id.token, id.rest};
    return {};
  }
  // The sign and the number are matched as a pair, so for `-x` nothing is returned and the `-`
  // stays unread.
  if (auto p = at.punct(); p && p.token->ch() == '-') {
    if (auto lit = p.rest.literal(); lit && is_number(*lit.token))
      return {p.token, lit.token, nullptr, lit.rest};
  }
  return {};
}

}  // namespace

bool SyntaxLiteral::peek(const ParseInput& input, std::size_t n) {
  TokenCursor c = input.cursor();
  // A sign is a step of its own: in `-1, 2` the `2` is at n = 3. At the end skip() stays put, so
  // too large an `n` gives false.
  for (std::size_t i = 0; i < n; ++i) c = c.ignore_none().skip();
  return static_cast<bool>(literal_at(c));
}

SyntaxResult<SyntaxLiteral> SyntaxLiteral::parse(ParseInput& input) {
  LiteralAt at = literal_at(input.cursor());
  if (!at) return input.error("expected literal");
  input.advance_to(at.rest);
  if (at.boolean) return boolean(*at.boolean);
  SyntaxLiteral lit(*at.literal);
  if (at.minus) {
    Minus m(at.minus->span());
    m.spacing = at.minus->spacing();
    lit.minus_ = m;
  }
  return lit;
}

bool operator==(const SyntaxLiteral& a, const SyntaxLiteral& b) {
  if (a.kind_ != b.kind_ || a.minus_.has_value() != b.minus_.has_value()) return false;
  // Equal kinds mean that both sides are booleans or neither is, so the dereferences hold. Other
  // literals compare by text: `1` differs from `0x1` and from `1u8`.
  if (a.bool_ident()) return *a.bool_ident() == *b.bool_ident();
  return a.token()->text() == b.token()->text();
}

}  // namespace quenzel::lang
