#include "src/utils/polyfill.hpp"

#include <gtest/gtest.h>

#include <string>

#include "lang/lexer.hpp"

namespace quenzel::utils::polyfill {
namespace {

using lang::ParseInput;
using lang::SyntaxResult;

// Parses a T from the start of `source`; `rest` is what it left, as text.
template <class T>
struct Read {
  lang::SpanTable spans;
  lang::Optional<T> value;
  std::string rest;
  std::string message, where;
};

template <class T>
Read<T> read(std::string_view source) {
  lang::LexResult lexed = lang::lex(source);
  lang::TokenBuffer buffer(lexed.tokens);
  ParseInput input = buffer.input();
  Read<T> out;
  SyntaxResult<T> value = T::parse(input);
  if (value) {
    out.value.emplace(std::move(*value));
    // Draining the input shows where the parser stopped: for `not[forward]` a Meta ends after
    // `not`, and `[forward]` is collected here.
    lang::TokenStream left;
    while (!input.is_empty()) left.push(*input.parse_token_tree());
    out.rest = lang::to_string(left);
  } else {
    out.message = value.error().message();
    out.where = lexed.spans.describe(value.error().span());
  }
  // Moved last, because describing the error's span above still needs the table.
  out.spans = std::move(lexed.spans);
  return out;
}

TEST(PathOrKeyword, PathsAndKeywords) {
  // `ref_mut` only begins like a keyword, so it is an ordinary path; `Vec<T>` shows that
  // angle-bracketed arguments belong to the head.
  for (const char* path : {"forward", "ref_mut", "a::b", "Self", "::a", "Vec<T>"}) {
    SCOPED_TRACE(path);
    auto r = read<PathOrKeyword>(path);
    ASSERT_TRUE(r.value) << r.message;
    EXPECT_NE(r.value->path(), nullptr);
    EXPECT_EQ(lang::to_string(*r.value), path);
    EXPECT_EQ(r.rest, "");
  }
  for (const char* keyword : {"ref", "mut", "type", "true", "fn"}) {
    SCOPED_TRACE(keyword);
    auto r = read<PathOrKeyword>(keyword);
    ASSERT_TRUE(r.value) << r.message;
    EXPECT_NE(r.value->keyword(), nullptr);
    EXPECT_EQ(lang::to_string(*r.value), keyword);
  }
}

TEST(PathOrKeyword, Queries) {
  auto kw = read<PathOrKeyword>("ref");
  ASSERT_TRUE(kw.value);
  EXPECT_TRUE(kw.value->is_ident("ref"));
  EXPECT_TRUE(kw.value->is_ident(std::string("ref")));
  EXPECT_FALSE(kw.value->is_ident("ref_mut"));
  ASSERT_NE(kw.value->get_ident(), nullptr);
  EXPECT_EQ(kw.value->get_ident()->text(), "ref");
  // The end column is exclusive: `ref` fills columns 1 to 3 and its range ends at 4.
  EXPECT_EQ(kw.spans.describe(kw.value->get_ident()->span()), "1:1-1:4");
  lang::SyntaxPath as_path = kw.value->to_path();
  EXPECT_FALSE(as_path.leading_colon);
  ASSERT_EQ(as_path.segments.size(), 1u);
  EXPECT_EQ(as_path.segments[0].ident.text(), "ref");
  EXPECT_TRUE(as_path.segments[0].arguments.is_none());

  auto path = read<PathOrKeyword>("a::b");
  ASSERT_TRUE(path.value);
  EXPECT_FALSE(path.value->is_ident("a"));
  EXPECT_FALSE(path.value->is_ident("b"));
  EXPECT_EQ(path.value->get_ident(), nullptr);
  EXPECT_EQ(lang::to_string(path.value->to_path()), "a::b");

  auto one = read<PathOrKeyword>("forward");
  ASSERT_TRUE(one.value);
  EXPECT_TRUE(one.value->is_ident("forward"));
  ASSERT_NE(one.value->get_ident(), nullptr);
  // Type arguments or a leading `::` make the path more than a bare identifier, although its only
  // segment has the same text.
  EXPECT_FALSE(read<PathOrKeyword>("forward<T>").value->is_ident("forward"));
  EXPECT_FALSE(read<PathOrKeyword>("::forward").value->is_ident("forward"));
}

TEST(Meta, Forms) {
  struct Case {
    const char* source;
    const char* head;
    const char* tokens;  // null: no list
    const char* rest;
  };
  // `ref()` expects an empty string and not null, because an empty list is still a list. Brackets,
  // braces and `=` do not belong to an item, so they turn up in `rest`, with the printer's own
  // spacing inside braces.
  const Case cases[] = {
      {"not(forward)", "not", "forward", ""},
      {"not(forward), x", "not", "forward", ", x"},
      {"owned(A, B)", "owned", "A, B", ""},
      {"ref()", "ref", "", ""},
      {"a::b(c)", "a::b", "c", ""},
      {"not[forward]", "not", nullptr, "[forward]"},
      {"not{forward}", "not", nullptr, "{ forward }"},
      {"owned = 1", "owned", nullptr, "= 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    auto r = read<Meta>(c.source);
    ASSERT_TRUE(r.value) << r.message;
    EXPECT_EQ(lang::to_string(r.value->path()), c.head);
    if (c.tokens) {
      ASSERT_NE(r.value->list(), nullptr);
      EXPECT_EQ(lang::to_string(r.value->list()->tokens), c.tokens);
    } else {
      EXPECT_NE(r.value->path_only(), nullptr);
    }
    EXPECT_EQ(r.rest, c.rest);
  }
}

TEST(Meta, ErrorsWhereNoHeadStarts) {
  // The range covers just the first token, the one where a head was expected; at the end of the
  // input there is no such token and the message gets a prefix.
  auto lit = read<Meta>("1 x");
  EXPECT_EQ(lit.message, "expected ident");
  EXPECT_EQ(lit.where, "1:1-1:2");
  auto punct = read<Meta>("&x");
  EXPECT_EQ(punct.message, "expected ident");
  auto end = read<Meta>("");
  EXPECT_EQ(end.message, "unexpected end of input, expected ident");
}

TEST(NestedMeta, LiteralOrMeta) {
  struct Case {
    const char* source;
    bool literal;
    const char* rest;
  };
  const Case cases[] = {
      {"\"i32\"", true, ""},  {"42", true, ""},       {"-1", true, ""},   {"b'x'", true, ""},
      {"true", true, ""},     {"false, x", true, ", x"},
      {"true = 1", false, "= 1"},  // a boolean before `=` is a head
      {"::a::b", false, ""},  {"ref", false, ""},     {"types(u8)", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    auto r = read<NestedMeta>(c.source);
    ASSERT_TRUE(r.value) << r.message;
    EXPECT_EQ(r.value->lit() != nullptr, c.literal);
    EXPECT_EQ(r.value->meta() != nullptr, !c.literal);
    EXPECT_EQ(r.rest, c.rest);
  }
  // Each source begins with a one-character token, so the same range fits all four errors.
  for (const char* bad : {"#", "&x", ", a", "= 1"}) {
    SCOPED_TRACE(bad);
    auto r = read<NestedMeta>(bad);
    EXPECT_EQ(r.message, "expected identifier or literal");
    EXPECT_EQ(r.where, "1:1-1:2");
  }
  EXPECT_EQ(read<NestedMeta>("").message, "unexpected end of input, expected identifier or literal");
}

TEST(MetaList, ParseArgsAndPrinting) {
  auto nested = [](ParseInput& in) { return lang::SeparatedList<NestedMeta>::parse_terminated(in); };
  auto metas = [](ParseInput& in) { return lang::SeparatedList<Meta>::parse_terminated(in); };

  auto empty = read<Meta>("types()");
  ASSERT_TRUE(empty.value && empty.value->list());
  auto none = empty.value->list()->parse_args_with(nested);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());

  auto listed = read<Meta>("types(u16, \"&str\", ref(x),)");
  auto items = listed.value->list()->parse_args_with(nested);
  ASSERT_TRUE(items) << items.error().message();
  ASSERT_EQ(items->size(), 3u);
  EXPECT_NE((*items)[1].lit(), nullptr);
  EXPECT_NE((*items)[2].meta()->list(), nullptr);

  // An item followed by anything but a comma.
  struct Case {
    const char* source;
    const char* where;
  };
  // The error falls on the token after a complete item. In `not(a = 1)` the `a` is at column 5 and
  // the `=` at column 7; the list's tokens keep their places in the whole source, so columns are
  // counted from `not` and not from the parenthesis.
  for (Case c : {Case{"not(a = 1)", "1:7"}, Case{"not(a[x])", "1:6"}, Case{"not(a b)", "1:7"}}) {
    SCOPED_TRACE(c.source);
    auto r = read<Meta>(c.source);
    auto result = r.value->list()->parse_args_with(metas);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "expected `,`");
    EXPECT_EQ(r.spans.position(result.error().span()), c.where);
  }

  auto owned = read<Meta>("owned(A, B)");
  lang::TokenStream printed = lang::to_token_stream(*owned.value);
  ASSERT_EQ(printed.size(), 2u);
  EXPECT_TRUE(printed[0].is_ident("owned"));
  EXPECT_EQ(owned.spans.describe(printed[0].span()), "1:1-1:6");
  const lang::Group* group = printed[1].group();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->delimiter(), lang::Delimiter::Parenthesis);
  // to_tokens makes the parenthesis group anew, so it has no place in the source, while the tokens
  // inside keep theirs: `A` follows the six characters of `owned(` and starts at column 7.
  EXPECT_TRUE(group->span().is_call_site());
  EXPECT_EQ(lang::to_string(group->stream()), "A, B");
  EXPECT_EQ(owned.spans.describe(group->stream()[0].span()), "1:7-1:8");
}

}  // namespace
}  // namespace quenzel::utils::polyfill
