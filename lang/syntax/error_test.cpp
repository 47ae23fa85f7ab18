#include "lang/syntax/error.hpp"

#include <gtest/gtest.h>

#include "lang/lexer.hpp"

namespace quenzel::lang {
namespace {

// The two ways an error covers a node `a::b`, as the compile error made of
// it carries them: `over` joins the node's span into one (the compiler then
// shows the join, or the first token where it cannot join), `spanned`
// starts the error at the first token and ends it at the last.
TEST(SyntaxError, OverANodeOrSpannedByIt) {
  const LexResult lexed = lex("a::b");
  ASSERT_FALSE(lexed.error);
  const Span first = lexed.tokens[0].span(), last = lexed.tokens[3].span();

  const SyntaxError over = SyntaxError::over(lexed.tokens, "m");
  EXPECT_EQ(over.start(), first.join(last));
  EXPECT_EQ(over.end(), first.join(last));
  const SyntaxError spanned = SyntaxError::spanned(lexed.tokens, "m");
  EXPECT_EQ(spanned.start(), first);
  EXPECT_EQ(spanned.end(), last);

  // `::core::compile_error! { "m" }`: the path and `!` carry the start,
  // the braces and the literal the end.
  const TokenStream out = spanned.to_compile_error();
  ASSERT_EQ(out.size(), 8u);
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(out[i].span(), first) << i;
  EXPECT_EQ(out[7].group()->span_open(), last);
  EXPECT_EQ(out[7].group()->stream()[0].span(), last);
  EXPECT_EQ(out[7].group()->stream()[0].literal()->text(), "\"m\"");

  EXPECT_TRUE(SyntaxError::over(TokenStream(), "m").span().is_call_site());
}

}  // namespace
}  // namespace quenzel::lang
