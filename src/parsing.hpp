// The format-argument expression scanner: where one argument of a formatting
// attribute ends (`#[display("{}", f::<A, B>(x), y)]`), without parsing
// expressions; and the token-level combinators it is built from.
#pragma once

#include <cstdint>

#include "lang/optional.hpp"
#include "lang/syntax/parse.hpp"
#include "lang/tokens.hpp"

namespace quenzel::parsing {

// A token parser: a small tree of combinators matched against a cursor.
// Parsers are plain values; those with parts point at parsers that outlive
// them (static ones, in practice).
struct TokenParser {
  enum class Kind : std::uint8_t { TokenTree, Punct, PunctWithSpacing, Seq, Alt, BalancedPair, TakeUntil1 };

  Kind kind = Kind::TokenTree;
  char ch = 0;                                    // Punct, PunctWithSpacing
  lang::Spacing spacing = lang::Spacing::Alone;  // PunctWithSpacing
  lang::Slice<const TokenParser*> parts;     // Seq, Alt; {open, close}; {parser, until}

  // The position after a match at `at`, or nothing; `at` itself never moves,
  // so a failed match leaves the caller where it was.
  lang::Optional<lang::TokenCursor> match(lang::TokenCursor at) const;
  // The tokens a match at `at` took, and the position after them.
  lang::Optional<lang::TokenCursor> parse(lang::TokenCursor at, lang::TokenStream& tokens) const;
};

// Any one token tree: an identifier, a punctuation character, a literal or
// a whole group.
const TokenParser& token_tree();
// One punctuation character `c`, whatever its spacing.
constexpr TokenParser punct(char c) { return {TokenParser::Kind::Punct, c, lang::Spacing::Alone, {}}; }
constexpr TokenParser punct_with_spacing(char c, lang::Spacing spacing) {
  return {TokenParser::Kind::PunctWithSpacing, c, spacing, {}};
}
// `::`: a joint `:`, then a `:` of any spacing.
const TokenParser& path_sep();
constexpr TokenParser seq(lang::Slice<const TokenParser*> parts) {
  return {TokenParser::Kind::Seq, 0, lang::Spacing::Alone, parts};
}
constexpr TokenParser alt(lang::Slice<const TokenParser*> parts) {
  return {TokenParser::Kind::Alt, 0, lang::Spacing::Alone, parts};
}
// `open`, then tokens up to the `close` that brings the depth back to 0;
// `close` is tried first, so `|...|` ends at the second `|`. `pair` holds
// {open, close}.
constexpr TokenParser balanced_pair(lang::Slice<const TokenParser*> pair) {
  return {TokenParser::Kind::BalancedPair, 0, lang::Spacing::Alone, pair};
}
// `parser` repeated, at least once, until `until` matches (not consumed) or
// the input ends. `pair` holds {parser, until}.
constexpr TokenParser take_until1(lang::Slice<const TokenParser*> pair) {
  return {TokenParser::Kind::TakeUntil1, 0, lang::Spacing::Alone, pair};
}

// One argument expression: a lone identifier, or the tokens up to the next
// top-level comma, unparsed.
class Expr {
 public:
  enum class Kind : std::uint8_t { Ident, Other };

  Expr(lang::Ident ident) : kind_(Kind::Ident), ident_(std::move(ident)) {}
  static Expr other(lang::TokenStream tokens);
  // Out of line: the tokens' copies and destruction are built once.
  QZ_VALUE_MEMBERS(Expr);

  Kind kind() const { return kind_; }
  // The identifier of a lone-identifier argument, else null.
  const lang::Ident* ident() const { return kind_ == Kind::Ident ? &ident_ : nullptr; }

  // True only for a lone identifier with the same text.
  bool operator==(const lang::Ident& other) const { return kind_ == Kind::Ident && ident_ == other; }

  void to_tokens(lang::TokenStream& out) const;
  // Consumes the argument's tokens, never the comma that ends it; "failed
  // to parse expression" where no argument starts.
  static lang::SyntaxResult<Expr> parse(lang::ParseInput& input);

 private:
  Expr() = default;
  Kind kind_ = Kind::Other;
  lang::Ident ident_;
  lang::TokenStream other_;
};

}  // namespace quenzel::parsing
