#include "lang/syntax/parse.hpp"

#include "lang/syntax/testing.hpp"

namespace quenzel::lang {
namespace {

using testing::error_of_with;
using testing::lexed;

TEST(ParseInput, PeeksForksAndAdvances) {
  LexResult lx = lexed("a :: 'b c");
  // The buffer points into `lx.tokens` and the input into the buffer, so both must stay alive for
  // as long as `in` and its forks are used.
  TokenBuffer buffer(lx.tokens);
  ParseInput in = buffer.input();
  EXPECT_TRUE(in.peek(Peek::ident()));
  EXPECT_TRUE(in.peek_punct("::", 1));
  // The run must match in full: after the two colons comes the apostrophe of `'b`, so a third `:`
  // is not found.
  EXPECT_FALSE(in.peek_punct(":::", 1));
  EXPECT_TRUE(in.peek(Peek::lifetime(), 3));  // `::` is two tokens
  EXPECT_TRUE(in.peek_keyword("c", 4));       // a lifetime counts as one
  ParseInput ahead = in.fork();
  ASSERT_TRUE(ahead.parse_ident());
  EXPECT_TRUE(in.peek_keyword("a"));  // the fork moved, the input did not
  in.advance_to(ahead);
  EXPECT_TRUE(in.peek_punct("::"));
  // The span covers one token, not the whole operator: the first `:` of `::` sits at column 3.
  EXPECT_EQ(lx.spans.describe(in.span()), "1:3-1:4");
}

TEST(ParseInput, LookaheadNamesItsAlternatives) {
  auto one = [](ParseInput& in) -> SyntaxResult<int> {
    Lookahead1 la = in.lookahead1();
    if (la.peek_punct(",")) return 1;
    return la.error();
  };
  auto two = [](ParseInput& in) -> SyntaxResult<int> {
    Lookahead1 la = in.lookahead1();
    // A peek is recorded when it is tried, and `||` stops at the first match, so the error names
    // every alternative only because all of them failed.
    if (la.peek(Peek::string_literal()) || la.peek_keyword("bound")) return 1;
    return la.error();
  };
  auto three = [](ParseInput& in) -> SyntaxResult<int> {
    Lookahead1 la = in.lookahead1();
    if (la.peek(Peek::string_literal()) || la.peek_keyword("bounds") || la.peek(Peek::group(Delimiter::Parenthesis)))
      return 1;
    return la.error();
  };
  EXPECT_EQ(error_of_with("x", one), "expected `,` @ 1:1-1:2");
  EXPECT_EQ(error_of_with("x", two), "expected string literal or `bound` @ 1:1-1:2");
  // From three alternatives on, the wording changes from "X or Y" to a list, in the order the
  // peeks were tried.
  EXPECT_EQ(error_of_with("x", three), "expected one of: string literal, `bounds`, parentheses @ 1:1-1:2");
  EXPECT_EQ(error_of_with("", one), "unexpected end of input, expected `,` @ call-site");
  // At a group the error points at its opening delimiter.
  EXPECT_EQ(error_of_with("[x]", one), "expected `,` @ 1:1-1:2");
}

TEST(ParseInput, GroupsEndAtTheirClosingDelimiter) {
  auto in_parens = [](ParseInput& in) -> SyntaxResult<int> {
    QZ_TRY(d, in.parenthesized());
    QZ_CHECK(d.content.parse_ident());
    QZ_CHECK(Comma::parse(d.content));
    QZ_CHECK(d.content.parse_ident());
    return 1;
  };
  EXPECT_EQ(error_of_with("(a, b)", in_parens), "ok");
  // The nested input ends at the group's own `)`, which is column 4 here, so running out inside
  // the group points there and not at the call site.
  EXPECT_EQ(error_of_with("(a,)", in_parens), "unexpected end of input, expected identifier @ 1:4-1:5");
  EXPECT_EQ(error_of_with("(a b)", in_parens), "expected `,` @ 1:4-1:5");
  EXPECT_EQ(error_of_with("[a]", in_parens), "expected parentheses @ 1:1-1:2");
  EXPECT_EQ(error_of_with("", in_parens), "unexpected end of input, expected parentheses @ call-site");
  // The lambda itself succeeds; the error comes from the check for leftover tokens after it
  // returns, at `c` in column 8.
  EXPECT_EQ(error_of_with("(a, b) c", in_parens), "unexpected token @ 1:8-1:9");
  auto any = [](ParseInput& in) -> SyntaxResult<int> {
    QZ_TRY(d, in.parse_any_group());
    return static_cast<int>(d.group->delimiter());
  };
  EXPECT_EQ(error_of_with("{}", any), "ok");
  EXPECT_EQ(error_of_with("x", any), "expected delimiter @ 1:1-1:2");
}

TEST(ParseInput, SeparatedListsKeepTheirSeparators) {
  LexResult lx = lexed("a, b,");
  auto r = parse_with(lx.tokens, [](ParseInput& in) {
    return SeparatedList<Ident>::parse_terminated_with(in, [](ParseInput& i) { return i.parse_ident(); });
  });
  ASSERT_TRUE(r);
  EXPECT_EQ(r->size(), 2u);
  EXPECT_TRUE(r->has_trailing());
  EXPECT_TRUE(same_tokens(to_token_stream(*r), lx.tokens));
  SeparatedList<Ident> list = *r;
  // The list still ends in the comma after `b`, so this push adds no separator; the next one finds
  // `c` without one and inserts it.
  list.push(Ident("c"));
  list.push(Ident("d"));
  EXPECT_EQ(to_string(to_token_stream(list)), "a, b, c, d");
}

// Invisible groups, as macro_rules passes `$t:ty` and `$v:vis`.
TEST(ParseInput, LooksThroughInvisibleGroups) {
  TokenStream ty{Ident("Vec"), Punct('<', Spacing::Alone), Ident("u8"), Punct('>', Spacing::Alone)};
  // Stands for `pub struct S(Vec<u8>);` with both visibilities and the field type wrapped in
  // invisible groups, the field's visibility group being empty.
  TokenStream item{Group(Delimiter::None, TokenStream{Ident("pub")}),
                   Ident("struct"),
                   Ident("S"),
                   Group(Delimiter::Parenthesis,
                         TokenStream{Group(Delimiter::None, TokenStream{}),
                                     Group(Delimiter::None, ty)}),
                   Punct(';', Spacing::Alone)};
  auto r = parse_item(item);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->vis.kind(), Visibility::Kind::Public);
  const FieldDefinition& field = r->data.as_struct()->fields.fields[0];
  // An empty invisible group must read as no visibility, leaving the type group after it for the
  // field's type.
  EXPECT_TRUE(field.vis.is_inherited());
  // The group is kept as a node of its own around the path, which is what lets the type write back
  // the same tokens, invisible delimiters included.
  const TypeGroup* group = field.ty.get<TypeGroup>();
  ASSERT_TRUE(group);
  EXPECT_TRUE(group->elem->get<TypePath>());
  EXPECT_TRUE(same_tokens(to_token_stream(field.ty), TokenStream{Group(Delimiter::None, ty)}));
  // `$t::Assoc` goes on as one path.
  TokenStream assoc{Group(Delimiter::None, TokenStream{Ident("T")}), Punct(':', Spacing::Joint),
                    Punct(':', Spacing::Alone), Ident("Assoc")};
  auto path = parse_complete<SyntaxType>(assoc);
  ASSERT_TRUE(path);
  // The grouped `T` and the `Assoc` after it become the two segments of a single path, with no
  // group node around the first.
  EXPECT_EQ(path->get<TypePath>()->path.segments.size(), 2u);
  // An expression `$e` as a discriminant reads as the expression inside.
  TokenStream variants{Ident("A"), Punct('=', Spacing::Alone), Group(Delimiter::None, TokenStream{Ident("N")}),
                       Punct(',', Spacing::Alone), Ident("B")};
  TokenStream enum_item{Ident("enum"), Ident("E"), Group(Delimiter::Brace, variants)};
  auto e = parse_item(enum_item);
  ASSERT_TRUE(e) << e.error().message();
  const SyntaxExpr& discriminant = *e->data.as_enum()->variants[0].discriminant;
  ASSERT_TRUE(discriminant.group());
  EXPECT_TRUE(discriminant.group()->inner->path());
  EXPECT_TRUE(same_tokens(to_token_stream(*e), enum_item));
}

TEST(ParseInput, TokenCursorSteps) {
  LexResult lx = lexed("x, (a b) 'l");
  TokenBuffer buffer(lx.tokens);
  // The temporary input may go at once: the cursor is a copy that points into `buffer`.
  TokenCursor c = buffer.input().cursor();
  auto x = c.ident();
  ASSERT_TRUE(x);
  // Reading `x` did not move `c`, which still stands on the identifier; progress is made only
  // through `rest`.
  EXPECT_FALSE(c.punct());
  auto comma = x.rest.punct();
  ASSERT_TRUE(comma);
  EXPECT_EQ(comma.token->ch(), ',');
  auto tree = comma.rest.token_tree();
  ASSERT_TRUE(tree && tree.token->group());
  EXPECT_TRUE(tree.rest.lifetime());
  // A cursor's span at a group covers all of it, columns 4 to 9, whereas a lookahead error at a
  // group points at the opening delimiter alone.
  EXPECT_EQ(lx.spans.describe(comma.rest.span()), "1:4-1:9");
  // One skip passes both the apostrophe and `l`, which reaches the end; stepping over the
  // apostrophe alone would leave `l` unread.
  TokenCursor end = tree.rest.skip();
  EXPECT_TRUE(end.eof());
  EXPECT_EQ(end.span(), Span::call_site());
  // The end position is exclusive: `tree.rest` stands at the lifetime, so the copy stops after the
  // group.
  EXPECT_EQ(to_string(c.tokens_until(tree.rest)), "x, (a b)");
}

TEST(ParseInput, KeywordsAreExactlyTheReservedWords) {
  for (const char* k : {"_", "abstract", "as", "become", "box", "break", "const", "continue", "crate", "do", "else",
                        "enum", "extern", "false", "final", "fn", "for", "if", "impl", "in", "let", "loop", "macro",
                        "match", "mod", "move", "mut", "override", "priv", "pub", "ref", "return", "Self", "self",
                        "static", "struct", "super", "trait", "true", "type", "typeof", "unsafe", "unsized", "use",
                        "virtual", "where", "while", "yield"})
    EXPECT_TRUE(is_keyword(k)) << k;
  // Edition 2015 lets a crate use the later keywords as names.
  for (const char* w : {"", "a", "S", "__", "ab", "bo", "Enum", "selfs", "sel", "r#self", "union", "auto", "dyns",
                        "abstracts", "zz", "yieldx", "Self_", "async", "await", "dyn", "try",
                        // the ends and length of a keyword, other bytes between
                        "strict", "crete", "ovexride"})
    EXPECT_FALSE(is_keyword(w)) << w;
}

TEST(ParseTemplate, PanicsOnTokensThatDoNotFormTheNode) {
  TokenStream bad{Punct(',', Spacing::Alone)};
  try {
    parse_template<Lifetime>(bad);
    FAIL() << "no panic";
  } catch (const Panic& p) {
    // The message carries both the parse error and the offending tokens as text, here the lone
    // comma.
    EXPECT_EQ(p.message(), "generated tokens do not parse (expected lifetime): ,");
  }
}

}  // namespace
}  // namespace quenzel::lang
