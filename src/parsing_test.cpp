#include "src/parsing.hpp"

#include <gtest/gtest.h>

#include "lang/syntax/testing.hpp"

namespace quenzel::parsing {
namespace {

using lang::testing::lexed;

// Reads one argument from `source`: "ident x | rest", "other <tokens> | rest",
// or the error message and where it points.
std::string scan(std::string_view source) {
  lang::LexResult lx = lexed(source);
  lang::TokenBuffer buffer(lx.tokens);
  lang::ParseInput input = buffer.input();
  lang::SyntaxResult<Expr> e = Expr::parse(input);
  if (!e) return e.error().message() + " @ " + lx.spans.describe(e.error().span());
  std::string left;
  for (lang::TokenCursor c = input.cursor(); !c.eof(); c = c.skip()) {
    if (!left.empty()) left += ' ';
    left += lang::to_string(*c.current());
  }
  const std::string kind = e->kind() == Expr::Kind::Ident ? "ident " : "other ";
  return kind + lang::to_string(lang::to_token_stream(*e)) + " | " + left;
}

TEST(Expr, SplitsArgumentsAtTopLevelCommas) {
  const struct {
    const char* source;
    const char* expected;
  } cases[] = {
      {"x, y", "ident x | , y"},
      {"x", "ident x | "},
      {"self, y", "ident self | , y"},
      {"x.y, z", "other x.y | , z"},
      {"x + 1", "other x + 1 | "},
      {"-x", "other -x | "},
      // Groups, turbofish and `<...>::` heads hold their commas.
      {"f(a, b), c", "other f(a, b) | , c"},
      {"[a, b]", "other [a, b] | "},
      {"f::<A, B>(x), y", "other f::<A, B>(x) | , y"},
      {"<T as Tr<A, B>>::f(), y", "other <T as Tr<A, B>>::f() | , y"},
      {"Vec::<Vec<A, B>>::new(), y", "other Vec::<Vec<A, B>>::new() | , y"},
      {"|a, b| a + b, c", "other | a, b | a + b | , c"},
      // A `<` closed by no `>` followed by `::` is an ordinary token.
      {"a < b, c > d", "other a<b | , c > d"},
      {"a | b, c | d", "other a | b, c | d | "},
      {"a || b, c", "other a || b | , c"},
      {"x == y, z", "other x == y | , z"},
      {"\"a, b\", c", "other \"a, b\" | , c"},
      {"..", "other .. | "},
      // An unclosed `|` is one token like any other.
      {"|a, b", "other | a | , b"},
  };
  for (const auto& c : cases) EXPECT_EQ(scan(c.source), c.expected) << c.source;
}

TEST(Expr, FailsWhereNoArgumentStarts) {
  EXPECT_EQ(scan(", x"), "failed to parse expression @ 1:1-1:2");
  EXPECT_EQ(scan(""), "failed to parse expression @ call-site");
}

TEST(Expr, ComparesOnlyAsALoneIdentifier) {
  const lang::Ident x("x");
  EXPECT_TRUE(Expr(x) == x);
  EXPECT_FALSE(Expr(x) == lang::Ident("y"));
  EXPECT_FALSE(Expr::other(lang::TokenStream{lang::Ident("x")}) == x);
  EXPECT_EQ(Expr::other({}).ident(), nullptr);
}

}  // namespace
}  // namespace quenzel::parsing
