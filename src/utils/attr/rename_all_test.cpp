/*
 * Checks RenameAll against tables of inputs and expected results. The two parsing tests send each
 * source through one helper, which lexes it and parses the tokens as a complete argument; one
 * covers accepted spellings, the other messages and error positions. Case conversion is tested on
 * values built straight from the enumerators, without parsing.
 */
#include "src/utils/attr/rename_all.hpp"

#include <gtest/gtest.h>

#include "lang/lexer.hpp"
#include "lang/syntax/parse.hpp"

namespace quenzel::utils::attr::rename_all {
namespace {

// The lexer's result is kept beside the parse result because Failures needs its `spans` to turn
// error spans into line and column text.
struct Parsed {
  lang::LexResult lexed;
  lang::SyntaxResult<RenameAll> result;
};

Parsed parse(std::string_view source) {
  lang::LexResult lexed = lang::lex(source);
  // A lexing error is recorded without stopping, so the parse below still runs; the printed source
  // tells which row caused it.
  EXPECT_FALSE(lexed.error) << source;
  // Computed before the return because braces initialise in order: inside them, `lexed` would
  // already be moved from when its tokens were read.
  auto result = lang::parse_complete<RenameAll>(lexed.tokens);
  return {std::move(lexed), std::move(result)};
}

TEST(RenameAll, Spellings) {
  struct Case {
    std::string_view source;
    RenameAll expected;
  };
  // In the raw strings a backslash reaches the lexer as written, so `\x5F` is decoded to `_` by
  // the lexing and parsing under test. The Kelvin sign row is an ordinary string, where C++ itself
  // produces the character.
  const Case cases[] = {
      {R"(rename_all = "lowercase")", RenameAll::Lower},
      {R"(rename_all = "UPPERCASE")", RenameAll::Upper},
      {R"(rename_all = "PascalCase")", RenameAll::Pascal},
      {R"(rename_all = "camelCase")", RenameAll::Camel},
      {R"(rename_all = "snake_case")", RenameAll::Snake},
      {R"(rename_all = "SCREAMING_SNAKE_CASE")", RenameAll::ScreamingSnake},
      {R"(rename_all = "kebab-case")", RenameAll::Kebab},
      {R"(rename_all = "SCREAMING-KEBAB-CASE")", RenameAll::ScreamingKebab},
      // Letter case, `-` and `_` do not matter, wherever they stand.
      {R"(rename_all = "SnakeCase")", RenameAll::Snake},
      {R"(rename_all = "snake-case")", RenameAll::Snake},
      {R"(rename_all = "SNAKECASE")", RenameAll::Snake},
      {R"(rename_all = "s_n_a_k_e_c_a_s_e")", RenameAll::Snake},
      {R"(rename_all = "_snake_case-")", RenameAll::Snake},
      {R"(rename_all = "kebab_case")", RenameAll::Kebab},
      {R"(rename_all = "lower_case")", RenameAll::Lower},
      {R"(rename_all = "SCREAMING-SNAKE-CASE")", RenameAll::ScreamingSnake},
      {R"(rename_all = "screaming_kebab_case")", RenameAll::ScreamingKebab},
      // The literal's value counts, not its spelling.
      {R"(rename_all = r#"camelCase"#)", RenameAll::Camel},
      {R"(rename_all = "snake\x5Fcase")", RenameAll::Snake},
      // Lower case is Unicode's: the Kelvin sign lowercases to `k`.
      {"rename_all = \"\u212Aebab-case\"", RenameAll::Kebab},
  };
  for (const Case& c : cases) {
    const Parsed p = parse(c.source);
    // Ends the test before a failed result is dereferenced, so rows after the first failing one
    // are not run.
    ASSERT_TRUE(p.result.ok()) << c.source << ": " << p.result.error().message();
    EXPECT_EQ(*p.result, c.expected) << c.source;
  }
}

// Repeated here because the implementation's constants sit in an unnamed namespace; a change of
// wording must be made in both places.
constexpr std::string_view kUnknownArgument =
    "unknown attribute argument, expected `rename_all = \"...\"`";
constexpr std::string_view kUnexpectedCasing =
    "unexpected casing expected one of: \"lowercase\", \"UPPERCASE\", \"PascalCase\", "
    "\"camelCase\", \"snake_case\", \"SCREAMING_SNAKE_CASE\", \"kebab-case\", or "
    "\"SCREAMING-KEBAB-CASE\"";

TEST(RenameAll, Failures) {
  // Stops the build if the expected text changes length, so an edit to it must usually update this
  // number too.
  static_assert(kUnexpectedCasing.size() == 165);
  struct Case {
    std::string_view source, message, start, end;
  };
  // Columns start at 1 and the end is exclusive: `rename` fills columns 1 to 6 and gives
  // `1:1-1:7`. The last row has no token left to point at, hence `call-site`.
  const Case cases[] = {
      // Not `rename_all`: over the whole path, as one joined span.
      {R"(rename_all::x = "snake_case")", kUnknownArgument, "1:1-1:14", "1:1-1:14"},
      {R"(::rename_all = "snake_case")", kUnknownArgument, "1:1-1:13", "1:1-1:13"},
      {R"(rename_all<T> = "snake_case")", kUnknownArgument, "1:1-1:14", "1:1-1:14"},
      {R"(rename = "snake_case")", kUnknownArgument, "1:1-1:7", "1:1-1:7"},
      // No such case: from the literal's first token to its last.
      {R"(rename_all = "snake case")", kUnexpectedCasing, "1:14-1:26", "1:14-1:26"},
      {R"(rename_all = "snake")", kUnexpectedCasing, "1:14-1:21", "1:14-1:21"},
      {R"(rename_all = "")", kUnexpectedCasing, "1:14-1:16", "1:14-1:16"},
      {R"(rename_all = "snake_cases")", kUnexpectedCasing, "1:14-1:27", "1:14-1:27"},
      // The syntax facility's own errors.
      {R"(rename_all = snake_case)", "expected string literal", "1:14-1:24", "1:14-1:24"},
      {R"(rename_all "snake_case")", "expected `=`", "1:12-1:24", "1:12-1:24"},
      {R"(rename_all =)", "unexpected end of input, expected string literal", "call-site",
       "call-site"},
  };
  for (const Case& c : cases) {
    const Parsed p = parse(c.source);
    ASSERT_FALSE(p.result.ok()) << c.source;
    const lang::SyntaxError& e = p.result.error();
    EXPECT_EQ(e.message(), c.message) << c.source;
    // The start and end of an error are spans themselves, so each is described as a full range;
    // equal texts in a row mean that both cover the same range.
    EXPECT_EQ(p.lexed.spans.describe(e.start()), c.start) << c.source;
    EXPECT_EQ(p.lexed.spans.describe(e.end()), c.end) << c.source;
  }
}

TEST(RenameAll, ConvertCase) {
  struct Case {
    RenameAll value;
    std::string_view foo_bar;
  };
  const Case cases[] = {
      {RenameAll::Lower, "foobar"},  {RenameAll::Upper, "FOOBAR"},
      {RenameAll::Pascal, "FooBar"}, {RenameAll::Camel, "fooBar"},
      {RenameAll::Snake, "foo_bar"}, {RenameAll::ScreamingSnake, "FOO_BAR"},
      {RenameAll::Kebab, "foo-bar"}, {RenameAll::ScreamingKebab, "FOO-BAR"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value.convert_case("FooBar"), c.foo_bar);
  // A run of capitals counts as one word up to the capital that begins the next, so this is not
  // `x_m_l_parser`. The explicit RenameAll is needed because a bare enumerator has no member
  // functions.
  EXPECT_EQ(RenameAll(RenameAll::Snake).convert_case("XMLParser"), "xml_parser");
}

}  // namespace
}  // namespace quenzel::utils::attr::rename_all
