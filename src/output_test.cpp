#include "src/output.hpp"

#include <gtest/gtest.h>

namespace quenzel {
namespace {

using lang::Span;

TEST(Output, TokensGoBackUnchanged) {
  lang::TokenStream tokens{lang::Ident("a", Span::of_id(4)), lang::Punct(';', lang::Spacing::Alone)};
  lang::TokenStream out = Output::process(tokens);
  EXPECT_TRUE(lang::same_tokens(out, tokens));
  EXPECT_EQ(out[0].span(), Span::of_id(4));
  EXPECT_TRUE(lang::same_tokens(Output::process(lang::SyntaxResult<lang::TokenStream>(tokens)), tokens));
}

// `::core::compile_error! { "<message>" }`: the seven tokens before the
// group carry the start span, the group and the literal the end span; the
// message keeps its quotes and backslashes through the literal's escaping.
TEST(Output, AnErrorBecomesOneCompileErrorInvocation) {
  const Span start = Span::of_id(3), end = Span::of_id(9);
  lang::SyntaxError error(start, end, "a \"quoted\" \\ `x`\n");
  lang::TokenStream out = Output::process(lang::SyntaxResult<lang::TokenStream>(error));

  ASSERT_EQ(out.size(), 8u);
  const char* shape[] = {":J", ":A", "core", ":J", ":A", "compile_error", "!A"};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    if (const lang::Punct* p = out[i].punct()) {
      EXPECT_EQ(std::string(1, p->ch()) + (p->is_joint() ? "J" : "A"), shape[i]);
    } else {
      ASSERT_TRUE(out[i].ident());
      EXPECT_EQ(out[i].ident()->text(), shape[i]);
    }
    EXPECT_EQ(out[i].span(), start);
  }
  const lang::Group* g = out[7].group();
  ASSERT_TRUE(g);
  EXPECT_EQ(g->delimiter(), lang::Delimiter::Brace);
  EXPECT_EQ(g->span(), end);
  EXPECT_EQ(g->span_open(), end);
  EXPECT_EQ(g->span_close(), end);
  ASSERT_EQ(g->stream().size(), 1u);
  ASSERT_TRUE(g->stream()[0].literal());
  EXPECT_EQ(g->stream()[0].literal()->text(), R"("a \"quoted\" \\ `x`\n")");
  EXPECT_EQ(g->stream()[0].span(), end);
}

// The parse-failure panic shows the error as Rust's `Error("...")`.
TEST(Output, DebugFormOfAnErrorEscapesLikeRust) {
  EXPECT_EQ(lang::SyntaxError(Span::call_site(), "expected identifier").debug(),
            R"(Error("expected identifier"))");
  EXPECT_EQ(lang::SyntaxError(Span::call_site(), "say \"hi\"\t\\ it's").debug(),
            R"(Error("say \"hi\"\t\\ it's"))");
}

}  // namespace
}  // namespace quenzel
