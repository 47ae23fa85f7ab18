/*
 * Feeds Rust source text to the lexer and compares the result with expected values held in tables.
 * Token checks go through tokens_of, which has render flatten the token trees into one string, so
 * a whole tree is compared as text. Error checks read the message, line and column directly. Span
 * checks pick tokens by index and look their ids up in the span table of the same result.
 */
#include "lang/lexer.hpp"

#include <gtest/gtest.h>

#include "lang/panic.hpp"

namespace quenzel::lang {
namespace {

// Tokens on one line: identifiers and literals as written, punctuation with
// J or A for its spacing, groups in their delimiters.
void render(const TokenStream& stream, std::string& out) {
  for (const TokenTree& t : stream) {
    // A space goes between neighbours but not just after an opening delimiter: `(a, b)` gives `(a
    // ,A b)`. The recursive calls share out, so its last character shows whether a group was just
    // opened.
    if (!out.empty() && out.back() != '(' && out.back() != '[' && out.back() != '{') out += ' ';
    if (const Group* g = t.group()) {
      // Indexed by the delimiter's numeric value, so both arrays must keep the enum's order:
      // parenthesis, brace, bracket, none.
      static constexpr const char* open[] = {"(", "{", "[", "<none>"};
      static constexpr const char* close[] = {")", "}", "]", "</none>"};
      out += open[static_cast<int>(g->delimiter())];
      render(g->stream(), out);
      out += close[static_cast<int>(g->delimiter())];
    } else if (const Punct* p = t.punct()) {
      out += p->ch();
      out += p->is_joint() ? 'J' : 'A';
    } else if (const Ident* i = t.ident()) {
      out += i->text();
    } else {
      out += t.literal()->text();
    }
  }
}

// An error becomes text too, so a case can expect one and an unexpected one shows in the mismatch.
std::string tokens_of(std::string_view source) {
  LexResult r = lex(source);
  if (r.error) return "error: " + r.error->message;
  std::string out;
  render(r.tokens, out);
  return out;
}

struct Case {
  const char* source;
  const char* tokens;
};

void expect_cases(std::initializer_list<Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(tokens_of(c.source), c.tokens) << "source: " << c.source;
}

// Literal text comes back as written, underscores and suffixes included. In `1...2` the first two
// dots are joint because another dot follows, the third is alone because a literal does.
TEST(Lexer, Numbers) {
  expect_cases({
      {"1u8 0x_ff_u32 1e10f64 1.0e-3_f32 1_000.5E+3 0b1010i8 0o17 0xABCdef", "1u8 0x_ff_u32 1e10f64 1.0e-3_f32 1_000.5E+3 0b1010i8 0o17 0xABCdef"},
      // `2.` is a float; a method call, a range and `.e3` keep the integer apart.
      {"2. 1.foo() 1..2 1...2 1.e3 1._x", "2. 1 .A foo () 1 .J .A 2 1 .J .J .A 2 1 .A e3 1 .A _x"},
      // A tuple index after a field access is one float token, as the compiler gives it.
      {"x.0.1 x.0", "x .A 0.1 x .A 0"},
      {"0 00 0_0 1f32 0.5 1__ 7usize", "0 00 0_0 1f32 0.5 1__ 7usize"},
  });
}

// Escapes are kept undecoded: `\x7f` stays four characters. A raw string ends at a quote followed
// by as many `#` as opened it, so `r##"a"#b"##` runs past the inner `"#`.
TEST(Lexer, QuotedLiterals) {
  expect_cases({
      {R"("a\"b\\" "\n\t\x7f\u{1F600}\u{1_0}" "multi
line" "cont\
   inued")",
       "\"a\\\"b\\\\\" \"\\n\\t\\x7f\\u{1F600}\\u{1_0}\" \"multi\nline\" \"cont\\\n   inued\""},
      {R"(r"x" r#"a"b"# r##"a"#b"## br"x" br#"y"# b"b\xff" c"c\u{e9}" cr#"c"#)",
       R"(r"x" r#"a"b"# r##"a"#b"## br"x" br#"y"# b"b\xff" c"c\u{e9}" cr#"c"#)"},
      {R"('c' '\'' '"' '\\' '\u{10FFFF}' b'x' b'\'' b'\xff' 'é')", R"('c' '\'' '"' '\\' '\u{10FFFF}' b'x' b'\'' b'\xff' 'é')"},
      // Suffixes are the parser's business; the lexer keeps them.
      {R"("x"suf 'a'suf b"y"z)", R"("x"suf 'a'suf b"y"z)"},
  });
}

// `r`, `b`, `c`, `br` and `cr` are plain identifiers when no quote or `#` follows. `'ab` is a
// lifetime while `'a'` is a character, because a closing quote comes right after one character.
TEST(Lexer, IdentifiersAndLifetimes) {
  expect_cases({
      {"r#type r#a_b _ __x b c r br cr", "r#type r#a_b _ __x b c r br cr"},
      {"ñandú größe 变量 _é", "ñandú größe 变量 _é"},
      // The quote of a lifetime is joint, and a lifetime is no punctuation for
      // the token before it.
      {"&'a T 'static '_ 'r#a <'ö>", "&A 'J a T 'J static 'J _ 'J r#a <A 'J ö >A"},
      {"'ab 'a'", "'J ab 'a'"},
      // Identifiers and lifetimes come in NFC, as the compiler hands them over.
      {"Cafe\u0301 r#e\u0301 'e\u0301", "Caf\u00e9 r#\u00e9 'J \u00e9"},
  });
  // The span still covers the text as written.
  LexResult lexed = lex("Cafe\u0301 x");
  ASSERT_FALSE(lexed.error);
  EXPECT_EQ(lexed.spans.describe(lexed.tokens[0].span()), "1:1-1:6");  // five characters
  // Four ASCII bytes plus two for U+0301 make six; the composed text in the token is one byte
  // shorter.
  EXPECT_EQ(lexed.spans.at(lexed.tokens[0].span().lo).byte_hi, 6u);
}

// Each operator character is its own token: `>>>=` gives three joint `>` and an alone `=`, as a
// space follows. In `&&'a` the second `&` is alone even though the lifetime's quote touches it.
TEST(Lexer, PunctuationSpacing) {
  expect_cases({
      {">>>= a::b -> => ..= ::<> #! $x ?;", ">J >J >J =A a :J :A b -J >A =J >A .J .J =A :J :J <J >A #J !A $A x ?J ;A"},
      // Comments count as whitespace, a delimiter or a literal ends the run.
      {"a+/* c */b +// x\n, +\"s\" -1 !() &&'a", "a +A b +A ,A +A \"s\" -A 1 !A () &J &A 'J a"},
      {"~@%^|", "~J @J %J ^J |A"},
  });
}

TEST(Lexer, Comments) {
  expect_cases({
      {"/// a \"b\" it's\nx", R"(#A [doc =A " a \"b\" it\'s"] x)"},
      {"//! x", R"(#A !A [doc =A " x"])"},
      {"/** x */ /*! y\n * z */", R"(#A [doc =A " x "] #A !A [doc =A " y\n * z "])"},
      {"///\tt\\", R"(#A [doc =A "\tt\\"])"},
      {"/// x\r\ny", R"(#A [doc =A " x"] y)"},
      // Not doc comments.
      {"//// a\n/***/ /**/ /*** b */ // c\n/* /* nested */ still */ x", "x"},
      {",/// d\ne", R"(,A #A [doc =A " d"] e)"},
  });
}

// A byte order mark at the start is skipped and U+2028 separates tokens, but U+00A0 is an error.
// CRLF inside a string becomes a plain newline in the token text.
TEST(Lexer, Groups) {
  expect_cases({
      {"( [ { } ] ) (a, b) [u8; 4] {}", "([{}]) (a ,A b) [u8 ;A 4] {}"},
      {"\xEF\xBB\xBFx\u2028y\u00A0", "error: unknown start of token: `\\u{a0}`"},
      {"\xEF\xBB\xBFx\u2028y", "x y"},
      {"\"a\r\nb\"", "\"a\nb\""},
  });
}

struct ErrorCase {
  const char* source;
  const char* message;
  std::uint32_t line, column;
};

// An unterminated literal is reported at its start, as `a "abc` at column 3, but a single bad
// character or escape at its own place, as the `2` of `0b102` at column 5. With several delimiters
// open, the innermost is named: `{` then `(` gives 2:3.
TEST(Lexer, MalformedSourceIsAnErrorWithItsPosition) {
  const ErrorCase cases[] = {
      {"a \"abc", "unterminated double quote string", 1, 3},
      {"b\"abc", "unterminated double quote byte string", 1, 1},
      {"r#\"abc\"", "unterminated raw string", 1, 1},
      {"r##x", "found invalid character; only `#` is allowed in raw string delimitation: `x`", 1, 4},
      {"x /* a /* b */", "unterminated block comment", 1, 3},
      {"/** a", "unterminated block doc-comment", 1, 1},
      {"'", "unterminated character literal", 1, 1},
      {"x '\n", "unterminated character literal", 1, 3},
      {"'ab'", "character literal may only contain one codepoint", 1, 1},
      {"''", "empty character literal", 1, 1},
      {"'\t'", "character constant must be escaped: `\\t`", 1, 2},
      {"b'é'", "non-ASCII character in byte literal", 1, 3},
      {"b\"\\u{1}\"", "unicode escape in byte string", 1, 3},
      {"'\\u{D800}'", "invalid unicode character escape", 1, 2},
      {"\"\\u{1234567}\"", "overlong unicode escape: must have at most 6 hex digits", 1, 2},
      {"\"\\u{12\"", "unterminated unicode escape", 1, 2},
      {"\"\\x80\"", "out of range hex escape: must be a character in the range [\\x00-\\x7f]", 1, 2},
      {"\"\\x8\"", "numeric character escape is too short", 1, 2},
      {"\"a\\qb\"", "unknown character escape: `q`", 1, 3},
      {"c\"a\\0\"", "null characters in C string literals are not supported", 1, 4},
      {"\"a\rb\"", "bare CR not allowed in string, use \\r instead", 1, 3},
      {"/// a\rb", "bare CR not allowed in doc-comment", 1, 6},
      {"(]", "mismatched closing delimiter `]` for `(` opened at 1:1", 1, 2},
      {"{\n  (", "unclosed delimiter `(`", 2, 3},
      {"a )", "unexpected closing delimiter `)`", 1, 3},
      {"a \\ b", "unknown start of token: `\\`", 1, 3},
      {"ab €", "unknown start of token: `\\u{20ac}`", 1, 4},
      {"\xff", "invalid UTF-8 in source text", 1, 1},
      {"0x", "no valid digits found for number", 1, 1},
      {"0b_u8", "no valid digits found for number", 1, 1},
      {"1e", "expected at least one digit in exponent", 1, 1},
      {"1.0e+_", "expected at least one digit in exponent", 1, 1},
      {"0b102", "invalid digit for a base 2 literal", 1, 5},
      {"0o8", "invalid digit for a base 8 literal", 1, 3},
      {"0x1.5", "hexadecimal float literal is not supported", 1, 1},
      {"0b1e5", "binary float literal is not supported", 1, 1},
      {"'0a", "lifetimes cannot start with a number", 1, 1},
      {"'a#", "prefix `'a` is unknown", 1, 1},
      {"foo\"x\"", "prefix `foo` is unknown", 1, 1},
      {"a'b", "prefix `a` is unknown", 1, 1},
      {"r#self", "`self` cannot be a raw identifier", 1, 1},
      {"r#_", "`_` cannot be a raw identifier", 1, 1},
  };
  for (const ErrorCase& c : cases) {
    LexResult r = lex(c.source);
    ASSERT_TRUE(r.error.has_value()) << "source: " << c.source;
    EXPECT_EQ(r.error->message, c.message) << "source: " << c.source;
    EXPECT_EQ(r.error->line, c.line) << "source: " << c.source;
    EXPECT_EQ(r.error->column, c.column) << "source: " << c.source;
    // Tokens read before the error are discarded: `a )` gives none, though `a` came first.
    EXPECT_TRUE(r.tokens.empty());
  }
}

TEST(Lexer, SpansPointIntoTheSource) {
  LexResult r = lex("struct S<'a> {\n  /// d\n  x: &'a é,\n}");
  ASSERT_FALSE(r.error);
  const TokenStream& t = r.tokens;
  ASSERT_EQ(t.size(), 7u);
  EXPECT_EQ(r.spans.describe(t[0].span()), "1:1-1:7");  // struct
  EXPECT_EQ(r.spans.describe(t[3].span()), "1:10-1:12");  // 'a: both tokens span the lifetime
  EXPECT_EQ(t[3].span(), t[4].span());
  const Group* body = t[6].group();
  ASSERT_NE(body, nullptr);
  // Ends are exclusive: the closing brace sits at 4:1, so the body ends at 4:2.
  EXPECT_EQ(r.spans.describe(body->span()), "1:14-4:2");
  EXPECT_EQ(r.spans.describe(body->span_open()), "1:14-1:15");
  EXPECT_EQ(r.spans.describe(body->span_close()), "4:1-4:2");
  // Every token of a doc comment spans the whole comment.
  const TokenStream& fields = body->stream();
  EXPECT_EQ(r.spans.describe(fields[0].span()), "2:3-2:8");
  EXPECT_EQ(fields[1].group()->stream()[2].span(), fields[0].span());
  // Columns count characters; byte offsets count bytes.
  const Span e = fields[7].span();
  EXPECT_EQ(r.spans.describe(e), "3:10-3:11");
  // The first two lines take 15 and 8 bytes, and nine more precede `é` on the third: 15 + 8 + 9 =
  // 32. It takes two bytes in UTF-8 but one column.
  EXPECT_EQ(r.spans.at(e.lo).byte_lo, 32u);
  EXPECT_EQ(r.spans.at(e.lo).byte_hi, 34u);
}

TEST(Lexer, CrlfLinesKeepByteOffsetsOfTheOriginalText) {
  LexResult r = lex("a\r\n\"x\r\ny\" b");
  ASSERT_FALSE(r.error);
  ASSERT_EQ(r.tokens.size(), 3u);
  EXPECT_EQ(r.tokens[1].literal()->text(), "\"x\ny\"");
  const SpanInfo& s = r.spans.at(r.tokens[1].span().lo);
  // The string opens after `a`, CR and LF, at byte 3. It covers six bytes up to 9, though its
  // token text has five, because the dropped CR still counts.
  EXPECT_EQ(s.byte_lo, 3u);
  EXPECT_EQ(s.byte_hi, 9u);
  EXPECT_EQ(r.spans.describe(r.tokens[1].span()), "2:1-3:3");
  EXPECT_EQ(r.spans.at(r.tokens[2].span().lo).byte_lo, 10u);
}

TEST(Lexer, CallSiteLexing) {
  TokenStream t = lex_call_site("impl #ig From<#ty> for X { #[inline] fn f() {} }");
  // `#ig` is no special form here: it stays a `#` and an identifier. The body is the last of
  // eleven top-level trees, at index 10.
  ASSERT_EQ(t.size(), 11u);
  std::string out;
  render(t, out);
  EXPECT_EQ(out, "impl #A ig From <J #A ty >A for X {#A [inline] fn f () {}}");
  for (const TokenTree& tree : t) EXPECT_TRUE(tree.span().is_call_site());
  EXPECT_TRUE(t[10].group()->span_open().is_call_site());
  EXPECT_THROW(lex_call_site("fn f( {"), Panic);
}

TEST(Lexer, NestingIsBounded) {
  const std::string ok = std::string(1000, '(') + std::string(1000, ')');
  LexResult r = lex(ok);
  ASSERT_FALSE(r.error);
  EXPECT_EQ(r.tokens.size(), 1u);
  // The first `[` past the limit is at column 1001, and the error points there instead of at the
  // innermost bracket, 100000 levels in.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  r = lex(deep);
  ASSERT_TRUE(r.error);
  EXPECT_EQ(r.error->message, "delimiters nested more than 1000 levels deep");
  EXPECT_EQ(r.error->column, 1001u);
}

}  // namespace
}  // namespace quenzel::lang
