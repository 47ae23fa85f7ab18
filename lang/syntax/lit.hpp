// Literal nodes and lifetimes.
#pragma once

#include "lang/optional.hpp"
#include "lang/string.hpp"
#include "lang/syntax/parse.hpp"

namespace quenzel::lang {

struct Lifetime;
namespace detail {
// A lifetime at the position read into `lt` in place; false, nothing
// read, when there is none.
bool read_lifetime(ParseInput& input, Lifetime& lt) noexcept;
}  // namespace detail

// `'a`: a `'` joined to an identifier. Compares by name.
struct Lifetime {
  Tok<'\''> apostrophe;
  Ident ident;

  Lifetime() = default;
  // `name` without the apostrophe: Lifetime("a") is `'a`.
  explicit Lifetime(String name, Span span = Span::call_site());

  // "'a"
  String text() const { return "'" + String(ident.text()); }
  Span span() const { return apostrophe.spans[0].join(ident.span()); }

  void to_tokens(TokenStream& out) const;
  static SyntaxResult<Lifetime> parse(ParseInput& input);  // "expected lifetime"
  // Anything right here but a `'` answers at one look.
  static bool peek(const ParseInput& input, std::size_t n = 0) {
    bool joint = false;
    if (const int ch = input.cursor().punct_char_here(joint); n == 0 && ch >= 0 && ch != '\'') return false;
    return input.peek(Peek::lifetime(), n);
  }
  friend bool operator==(const Lifetime& a, const Lifetime& b) { return a.ident == b.ident; }
};

// A string literal with its value: every escape resolved, raw strings taken
// as written. Any suffix is kept but not part of the value.
class SyntaxStringLiteral {
 public:
  // A new literal whose value is `value`.
  explicit SyntaxStringLiteral(Str value, Span span = Span::call_site());

  const String& value() const { return value_; }
  Span span() const { return token_.span(); }
  const Literal& token() const { return token_; }
  Str suffix() const;

  void to_tokens(TokenStream& out) const { token_.to_tokens(out); }
  static SyntaxResult<SyntaxStringLiteral> parse(ParseInput& input);  // "expected string literal"
  // Reads `token` as a string literal (plain or raw, not byte or C string).
  static Optional<SyntaxStringLiteral> from_token(const Literal& token);
  friend bool operator==(const SyntaxStringLiteral& a, const SyntaxStringLiteral& b) {
    return a.token_.text() == b.token_.text();
  }

 private:
  SyntaxStringLiteral(Literal token, String value)
      : token_(std::move(token)), value_(std::move(value)) {}
  Literal token_;
  String value_;
};

// Any literal: strings, byte and C strings, characters, bytes, integers and
// floats (with suffixes), `true` and `false` (identifier tokens), and a
// number with a leading `-` where a grammar allows one.
class SyntaxLiteral {
 public:
  enum class Kind : std::uint8_t { Str, ByteStr, CStr, Byte, Char, Int, Float, Bool };

  explicit SyntaxLiteral(Literal token);  // kind read from the text
  static SyntaxLiteral boolean(Ident ident);

  Kind kind() const { return kind_; }
  bool is_negative() const { return minus_.has_value(); }
  // The literal token; null for a boolean.
  const Literal* token() const { return token_.get_if<Literal>(); }
  // `true` or `false`; null for other kinds.
  const Ident* bool_ident() const { return token_.get_if<Ident>(); }
  bool bool_value() const { return bool_ident() && *bool_ident() == "true"; }
  Str suffix() const;
  // The string value of a string literal.
  Optional<SyntaxStringLiteral> as_string() const;
  // The first token's span (the `-` of a negative number).
  Span span() const;

  void to_tokens(TokenStream& out) const;
  // "expected literal"; a `-` is taken only before a number.
  static SyntaxResult<SyntaxLiteral> parse(ParseInput& input);
  // A literal, a boolean, or `-` and a number starts at the n-th token.
  static bool peek(const ParseInput& input, std::size_t n = 0);
  friend bool operator==(const SyntaxLiteral& a, const SyntaxLiteral& b);

 private:
  SyntaxLiteral() = default;
  Optional<Minus> minus_;
  OneOf<Literal, Ident> token_;
  Kind kind_ = Kind::Int;
};

// The value of a string literal's text (`"a\n"`, `r#"x"#`), or nothing when
// it is not a well-formed plain or raw string literal.
Optional<String> unescape_string_literal(Str text);

}  // namespace quenzel::lang
