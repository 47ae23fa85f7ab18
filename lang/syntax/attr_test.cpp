/*
 * Parses attributes from Rust text and checks their form, their path and the message and position
 * of errors in their arguments. Positions are written as line:column ranges counted from 1 with
 * the end excluded, so `from` in `#[from]` is 1:3-1:7. The error cases share a helper that turns
 * either outcome into one string, which lets a single comparison cover both message and place.
 */
#include "lang/syntax/tree.hpp"

#include "lang/syntax/testing.hpp"

namespace quenzel::lang {
namespace {

using testing::lexed;

// The first attribute of `source` (outer attributes before `struct S;`).
SyntaxAttribute first_attr(const LexResult& lx) {
  auto r = parse_item(lx.tokens);
  // Recording a failure does not leave the function, so the panic below is what keeps `r` from
  // being read without an item.
  if (!r) ADD_FAILURE() << r.error().message();
  if (!r) panic("no item");
  return r->attrs.at(0);
}

std::string args_error(std::string_view source) {
  LexResult lx = lexed(source);
  SyntaxAttribute attr = first_attr(lx);
  // Reads types separated by commas and keeps a trailing one, which is why `{i32,}` prints as
  // `i32,`.
  auto r = attr.parse_args_with([](ParseInput& in) { return SeparatedList<SyntaxType>::parse_terminated(in); });
  if (r) return "ok: " + to_string(to_token_stream(*r));
  const SyntaxError& e = r.error();
  std::string out = e.message() + " @ " + lx.spans.describe(e.start());
  // An error over several tokens has different first and last spans: for `a::from` they are `a` at
  // 1:3 and `from` at 1:6.
  if (e.end() != e.start()) out += " .. " + lx.spans.describe(e.end());
  return out;
}

TEST(SyntaxAttribute, ArgumentListsOfAnyDelimiter) {
  EXPECT_EQ(args_error("#[from(i32, String)] struct S;"), "ok: i32, String");
  EXPECT_EQ(args_error("#[from[i32]] struct S;"), "ok: i32");
  EXPECT_EQ(args_error("#[from{i32,}] struct S;"), "ok: i32,");
  EXPECT_EQ(args_error("#[from()] struct S;"), "ok: ");
}

TEST(SyntaxAttribute, ArgumentErrors) {
  EXPECT_EQ(args_error("#[from] struct S;"),
            "expected attribute arguments in parentheses: #[from(...)] @ 1:3-1:7");
  EXPECT_EQ(args_error("#[a::from] struct S;"),
            "expected attribute arguments in parentheses: #[a::from(...)] @ 1:3-1:4 .. 1:6-1:10");
  EXPECT_EQ(args_error("#[from = \"x\"] struct S;"), "expected parentheses: #[from(...)] @ 1:8-1:9");
  EXPECT_EQ(args_error("#[from(A B)] struct S;"), "expected `,` @ 1:10-1:11");
  // When the input runs out inside the group, the error points at its closing delimiter, here the
  // `)` in column 13.
  EXPECT_EQ(args_error("#[from(Vec<A)] struct S;"), "unexpected end of input, expected `,` @ 1:13-1:14");
  auto one_ident = [](ParseInput& in) { return in.parse_ident(); };
  LexResult lx = lexed("#[x(a, b)] struct S;");
  // The callback takes only `a`, so the comma left in column 6 is the unexpected token: a callback
  // must consume the whole list.
  auto r = first_attr(lx).parse_args_with(one_ident);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "unexpected token");
  EXPECT_EQ(lx.spans.describe(r.error().span()), "1:6-1:7");
}

TEST(SyntaxAttribute, FormsSpanAndPath) {
  LexResult lx = lexed("#[doc = \"hi\"] #[allow(dead_code)] #[inline] #![inner] struct S;");
  TokenBuffer buffer(lx.tokens);
  ParseInput in = buffer.input();
  // Stops before `#![inner]`, leaving `in` there for the `parse_inner` call below.
  auto attrs = SyntaxAttribute::parse_outer_list(in);
  ASSERT_TRUE(attrs);
  ASSERT_EQ(attrs->size(), 3u);
  const auto& doc = (*attrs)[0];
  EXPECT_EQ(doc.form(), SyntaxAttribute::Form::NameValue);
  EXPECT_EQ(doc.value()->literal()->as_string()->value(), "hi");
  // Runs from the `#` through the closing bracket, 13 characters.
  EXPECT_EQ(lx.spans.describe(doc.span()), "1:1-1:14");
  EXPECT_EQ((*attrs)[1].form(), SyntaxAttribute::Form::List);
  EXPECT_TRUE((*attrs)[1].path.is_ident("allow"));
  EXPECT_EQ((*attrs)[2].form(), SyntaxAttribute::Form::Path);
  auto inner = SyntaxAttribute::parse_inner(in);
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->style(), AttrStyle::Inner);
  EXPECT_TRUE(same_tokens(to_token_stream(*inner), lexed("#![inner]").tokens));
}

}  // namespace
}  // namespace quenzel::lang
