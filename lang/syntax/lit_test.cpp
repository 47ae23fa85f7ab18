/*
 * Checks the string, literal and lifetime nodes by parsing short sources and comparing values,
 * kinds, suffixes and error texts. Accepted forms sit mostly in tables that a loop runs through,
 * with the source printed on failure; refused forms follow as single checks. Error checks include
 * the position, written as line and column with the end column exclusive.
 */
#include "lang/syntax/lit.hpp"

#include "lang/syntax/testing.hpp"

namespace quenzel::lang {
namespace {

using testing::error_of;
using testing::parsed;

TEST(SyntaxStringLiteral, UnescapesEveryForm) {
  struct Case {
    const char* source;
    // A std::string so that a value can hold a NUL: the second case passes its length of 15, as
    // the `\0` would otherwise cut it short.
    std::string value;
  } cases[] = {
      {R"("plain")", "plain"},
      {R"("a\nb\tc\rd\\e\0f\'g\"h")", std::string("a\nb\tc\rd\\e\0f'g\"h", 15)},
      {R"("\x41\x7f")", "A\x7f"},
      {R"("\u{48}\u{e9}\u{1F600}\u{1_0000}")", "H\xc3\xa9\xf0\x9f\x98\x80\xf0\x90\x80\x80"},
      {"\"a\\\n   b\"", "ab"},
      {R"(r"raw \n")", "raw \\n"},
      {R"(r#"has "quotes""#)", "has \"quotes\""},
      {R"(r##"a"#b"##)", "a\"#b"},
      {R"("suffixed"x)", "suffixed"},
  };
  for (const Case& c : cases) EXPECT_EQ(parsed<SyntaxStringLiteral>(c.source).value(), c.value) << c.source;
  EXPECT_EQ(parsed<SyntaxStringLiteral>(R"("suffixed"x)").suffix(), "x");
  // A byte string is a literal token, but from_token refuses it; the error covers all 8 columns of
  // the unread token.
  EXPECT_EQ(error_of<SyntaxStringLiteral>("b\"bytes\""), "expected string literal @ 1:1-1:9");
  EXPECT_EQ(error_of<SyntaxStringLiteral>("x"), "expected string literal @ 1:1-1:2");
  EXPECT_EQ(error_of<SyntaxStringLiteral>(""), "unexpected end of input, expected string literal @ call-site");
  // These call the function directly: a byte above 7f, a surrogate and an unknown escape letter
  // each give no value.
  EXPECT_FALSE(unescape_string_literal(R"("\x80")"));
  EXPECT_FALSE(unescape_string_literal(R"("\u{d800}")"));
  EXPECT_FALSE(unescape_string_literal(R"("\q")"));
}

TEST(SyntaxLiteral, KindsSignsAndBooleans) {
  using Kind = SyntaxLiteral::Kind;
  struct Case {
    const char* source;
    Kind kind;
    const char* suffix;
  } cases[] = {
      {"\"s\"", Kind::Str, ""},        {"r#\"s\"#", Kind::Str, ""},   {"b\"s\"", Kind::ByteStr, ""},
      {"br\"s\"", Kind::ByteStr, ""},  {"c\"s\"", Kind::CStr, ""},    {"b'a'", Kind::Byte, ""},
      {"'a'", Kind::Char, ""},         {"'\"'", Kind::Char, ""},      {"1", Kind::Int, ""},
      {"0xffu8", Kind::Int, "u8"},     {"0x1f32", Kind::Int, ""},     {"1_000i64", Kind::Int, "i64"},
      {"1.5", Kind::Float, ""},        {"1e3", Kind::Float, ""},      {"2.5E-3f32", Kind::Float, "f32"},
      {"1f64", Kind::Float, "f64"},    {"-1", Kind::Int, ""},         {"- 2.0", Kind::Float, ""},
      {"true", Kind::Bool, ""},        {"false", Kind::Bool, ""},
  };
  for (const Case& c : cases) {
    // The source must survive parsing and writing back, including the `-` of a negative number.
    EXPECT_TRUE(testing::round_trips<SyntaxLiteral>(c.source)) << c.source;
    SyntaxLiteral lit = parsed<SyntaxLiteral>(c.source);
    // `0x1f32` guards the hex rule: its `f32` is digits, so the kind stays Int with no suffix.
    EXPECT_EQ(lit.kind(), c.kind) << c.source;
    EXPECT_EQ(lit.suffix(), c.suffix) << c.source;
  }
  EXPECT_TRUE(parsed<SyntaxLiteral>("-1").is_negative());
  EXPECT_TRUE(parsed<SyntaxLiteral>("true").bool_value());
  // The error points at the `-`, not at what follows, because the pair is refused as a whole.
  EXPECT_EQ(error_of<SyntaxLiteral>("-x"), "expected literal @ 1:1-1:2");
  EXPECT_EQ(error_of<SyntaxLiteral>("- \"s\""), "expected literal @ 1:1-1:2");
  EXPECT_EQ(error_of<SyntaxLiteral>("ident"), "expected literal @ 1:1-1:6");
  EXPECT_TRUE(parsed<SyntaxLiteral>("1") == parsed<SyntaxLiteral>("1"));
  // Both tokens have the text `1`; only the sign tells them apart.
  EXPECT_FALSE(parsed<SyntaxLiteral>("1") == parsed<SyntaxLiteral>("-1"));
}

TEST(Lifetime, ReadsAndCompares) {
  EXPECT_TRUE(testing::round_trips<Lifetime>("'a"));
  EXPECT_EQ(parsed<Lifetime>("'static").text(), "'static");
  // Equality is by name, so the differing spans do not matter.
  EXPECT_EQ(Lifetime("a"), parsed<Lifetime>("'a"));
  EXPECT_TRUE(same_tokens(to_token_stream(Lifetime("x")), testing::lexed("'x").tokens));
  EXPECT_EQ(error_of<Lifetime>("a"), "expected lifetime @ 1:1-1:2");
}

}  // namespace
}  // namespace quenzel::lang
