#include "lang/syntax/item.hpp"

#include "lang/syntax/testing.hpp"

namespace quenzel::lang {
namespace {

using testing::error_of;
using testing::lexed;
using testing::parsed;
using testing::round_trips;

TEST(ItemDefinition, PrintsBackEveryFormExactly) {
  for (const char* source : {
           "struct Unit;",
           "pub struct Empty {}",
           "struct Tuple();",
           "pub(crate) struct P(pub i32, pub(super) String, pub(self) u8, pub(in crate::a) bool);",
           "#[derive(Debug)] #[doc = \"x\"] /// doc\n struct S { #[serde(rename = \"a\")] pub a: Vec<u8>, b: &'static str, }",
           "struct G<'a, 'b: 'a, T: Clone + 'a, U = i32, const N: usize = 3> where T: Copy, for<'c> &'c T: Send { a: &'a [T; N], b: U }",
           "struct W<T>(T) where T: Clone;",
           "struct U<T> where T: Copy;",
           "enum E { A, B(i32, u8), C { x: f32 }, D = 1, F = -2, G = 1 + 2 * X, H = foo::<A, B>(c), }",
           "enum Empty {}",
           "enum G<T: ?Sized> where T: Default { #[from] A(Box<T>), #[doc = \"b\"] B }",
           "union U { a: u32, b: f32 }",
           "pub union V<T: Copy> where T: Clone { a: T, b: ManuallyDrop<String> }",
           "struct Raw { r#type: r#fn, _x: u8 }",
           "struct Types(fn(), fn(u8) -> u8, unsafe extern \"C\" fn(*const u8, ...) -> !, for<'a> fn(&'a str, x: i32),"
           " extern fn(_: u8), [u8; 4], [T], (), (u8,), (u8, i8), (u8), *const T, *mut T, &mut T, &'a mut [u8],"
           " dyn Error + Send + 'static, Box<dyn Fn(&T) -> bool + Send>, impl Iterator<Item = u8>, _, !,"
           " <T as Trait>::Assoc, <T>::Assoc, <Vec<T> as IntoIterator>::Item, ::std::vec::Vec<u8>,"
           " Vec::<u8>, m!(a, b), self::a::B, super::C, crate::D, Self, Option<Self::Item>,"
           " Foo<'a, T, 3, { N + 1 }, -1, true, Item = u8, Assoc: Clone + 'a, N = 4, Gat<'x> = T>,"
           " Trait + Send, &(dyn Trait + Send), fn(&u8) -> &u8, impl for<'a> Fn(&'a u8),"
           " dyn ?Sized, &&T, [[u8; 2]; 3], Box<dyn Fn() -> Box<dyn Fn() -> u8>>);",
           "struct Bounds<T: ?Sized + ~const Drop + for<'a> Fn(&'a T) + (Clone) + 'static, U: Iterator<Item: Copy>>(T, U);",
           "struct Defaults<T = Vec<Vec<u8>>, const B: bool = true, const C: u8 = { 1 + 2 }, const D: i8 = -1>(T);",
           "#[repr(C)] #[cfg_attr(test, derive(Clone))] #[a::b] #[x = 1] #[y{z}] #[w[1, 2]] pub struct A;",
           "struct Arr<const N: usize>([u8; N], [u8; N * 2], [u8; { N }], [u8; size_of::<u64>()]);",
       }) {
    // Printing must give back what was read, including trailing commas, empty delimiters, raw
    // identifiers and where clauses on either side of the fields. A form that parses but loses a
    // token on the way fails here.
    EXPECT_TRUE(round_trips<ItemDefinition>(source)) << source;
  }
}

TEST(ItemDefinition, ReadsTheParts) {
  ItemDefinition item = parsed<ItemDefinition>(
      "#[a] pub enum E<'a, T> where T: 'a { #[v] A(&'a T), B { x: u8, y: u8 }, C = 7 }");
  EXPECT_EQ(item.attrs.size(), 1u);
  EXPECT_EQ(item.vis.kind(), Visibility::Kind::Public);
  EXPECT_EQ(item.ident, Ident("E"));
  EXPECT_EQ(item.generics.params.size(), 2u);
  ASSERT_TRUE(item.generics.where_clause);
  // ASSERT rather than EXPECT: as_enum() yields null for another kind, and the test must stop
  // before that pointer is followed.
  ASSERT_EQ(item.data.kind(), ItemData::Enum);
  EXPECT_EQ(item.data.keyword(), Ident("enum"));
  // Refers into item, which has to stay alive while variants is used.
  const auto& variants = item.data.as_enum()->variants;
  ASSERT_EQ(variants.size(), 3u);
  EXPECT_EQ(variants[0].attrs.size(), 1u);
  EXPECT_EQ(variants[0].fields.kind, FieldList::Unnamed);
  // The field of `A(&'a T)` is positional, so it has no name.
  EXPECT_FALSE(variants[0].fields.fields[0].ident);
  EXPECT_EQ(variants[1].fields.kind, FieldList::Named);
  EXPECT_EQ(*variants[1].fields.fields[1].ident, Ident("y"));
  // `C = 7` has a discriminant but no group, so its fields are Unit.
  EXPECT_EQ(variants[2].fields.kind, FieldList::Unit);
  ASSERT_TRUE(variants[2].discriminant);
  EXPECT_EQ(variants[2].discriminant->literal()->token()->text(), "7");
}

// Edition 2015 names items, fields, variants and parameters `async`,
// `await`, `dyn` and `try`; they are read as the identifiers they are there.
TEST(ItemDefinition, ReadsLaterKeywordsAsIdentifiers) {
  // `dyn` serves here as a type parameter, a field name and the start of a path, and in `Box<dyn
  // Tr>` it stands before a trait.
  ItemDefinition s = parsed<ItemDefinition>(
      "struct async<dyn, try> where dyn: Copy { async: dyn, await: Vec<dyn>, dyn: dyn::Trait, try: Box<dyn Tr> }");
  EXPECT_EQ(s.ident, Ident("async"));
  EXPECT_EQ(s.generics.params.size(), 2u);
  const auto& fields = s.data.as_struct()->fields.fields;
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(*fields[1].ident, Ident("await"));
  EXPECT_EQ(*fields[3].ident, Ident("try"));
  // A bare `dyn` and `dyn::Trait` must come out as paths, not trait objects, though `::Trait`
  // could by itself begin a bound.
  EXPECT_TRUE(fields[0].ty.get<TypePath>());
  EXPECT_TRUE(fields[2].ty.get<TypePath>());

  ItemDefinition e = parsed<ItemDefinition>("enum try { async, dyn(dyn), await { try: u8 } }");
  const auto& variants = e.data.as_enum()->variants;
  ASSERT_EQ(variants.size(), 3u);
  EXPECT_EQ(variants[1].ident, Ident("dyn"));
  // Alone in the parentheses of a variant, `dyn` is again the name of a type.
  EXPECT_TRUE(variants[1].fields.fields[0].ty.get<TypePath>());
  EXPECT_TRUE(round_trips<ItemDefinition>("struct dyn<'a>(dyn, &'a dyn, dyn + 'a, dyn 'a + Tr, (dyn, dyn));"));
}

TEST(ItemDefinition, VisibilityForms) {
  struct Case {
    const char* source;
    Visibility::Kind kind;
    // Printed text of the stored path, without `pub`, `in` or the parentheses; empty for the
    // unrestricted forms.
    const char* path;
  } cases[] = {
      {"struct S;", Visibility::Kind::Inherited, ""},
      {"pub struct S;", Visibility::Kind::Public, ""},
      {"pub(crate) struct S;", Visibility::Kind::Restricted, "crate"},
      {"pub(self) struct S;", Visibility::Kind::Restricted, "self"},
      {"pub(super) struct S;", Visibility::Kind::Restricted, "super"},
      {"pub(in a::b) struct S;", Visibility::Kind::Restricted, "a::b"},
  };
  for (const Case& c : cases) {
    ItemDefinition item = parsed<ItemDefinition>(c.source);
    EXPECT_EQ(item.vis.kind(), c.kind) << c.source;
    EXPECT_EQ(testing::text_of(item.vis.path), c.path) << c.source;
  }
  // A tuple field whose type is parenthesised is not a restricted visibility.
  ItemDefinition item = parsed<ItemDefinition>("struct S(pub (u8, u8));");
  // Visibility::parse looks into the parentheses on a fork, finds neither a path keyword nor `in`,
  // and leaves the group to be read as the tuple type.
  EXPECT_EQ(item.data.as_struct()->fields.fields[0].vis.kind(), Visibility::Kind::Public);
}

TEST(ItemDefinition, Errors) {
  struct Case {
    const char* source;
    const char* error;
  } cases[] = {
      {"fn f() {}", "expected one of: `struct`, `enum`, `union` @ 1:1-1:3"},
      {"impl X {}", "expected one of: `struct`, `enum`, `union` @ 1:1-1:5"},
      {"", "unexpected end of input, expected one of: `struct`, `enum`, `union` @ call-site"},
      {"struct", "unexpected end of input, expected identifier @ call-site"},
      {"struct fn;", "expected identifier, found keyword `fn` @ 1:8-1:10"},
      {"struct S", "unexpected end of input, expected one of: `where`, parentheses, curly braces, `;` @ call-site"},
      {"struct S(u8)", "unexpected end of input, expected `where` or `;` @ call-site"},
      {"struct S where T: X", "unexpected end of input, expected curly braces or `;` @ call-site"},
      {"struct S(u8) where T: X", "unexpected end of input, expected `;` @ call-site"},
      {"struct S(u8) {}", "expected `where` or `;` @ 1:14-1:15"},
      {"struct S; struct T;", "unexpected token @ 1:11-1:17"},
      {"struct S { a: u8 } x", "unexpected token @ 1:20-1:21"},
      {"struct S { a u8 }", "expected `:` @ 1:14-1:16"},
      {"struct S { a: u8 b: u8 }", "expected `,` @ 1:18-1:19"},
      {"struct S { a: }", "unexpected end of input, expected one of: parentheses, square brackets, `!`, `_`, `*`, `&`, `fn`, `unsafe`, `extern`, `impl`, `dyn`, `<`, `::`, identifier, lifetime, `?` @ 1:15-1:16"},
      {"struct S(u8 u8);", "expected `,` @ 1:13-1:15"},
      {"enum E { A = }", "unexpected end of input, expected expression @ 1:14-1:15"},
      {"enum E { A = 1, = }", "expected identifier @ 1:17-1:18"},
      {"struct S<T, 3>;", "expected one of: lifetime, identifier, `const` @ 1:13-1:14"},
      {"struct S<T;", "expected `,` @ 1:11-1:12"},
      {"struct S { a: Vec<u8 }", "unexpected end of input, expected `,` @ 1:22-1:23"},
      {"union U(u8);", "expected curly braces @ 1:8-1:9"},
      {"struct S where {}", "ok"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of<ItemDefinition>(c.source), c.error) << c.source;
}

// An item's nodes are made in its arena, in the caller's room first: a copy
// of the item, or of a part, must live on without it, and an item assigned
// another keeps what it then holds.
TEST(ItemDefinition, OutlivesItsRoomOnlyThroughCopies) {
  const char* source =
      "#[a] #[b = 1] struct S<'a, T: A + B + C + D, U: X<Y<Z, W>, V>> where T: ::a::b::c::d::e, U: Copy "
      "{ a: &'a [T; 4], b: Vec<Vec<u8>>, c: (u8, u16, *const T), d: fn(u8) -> u8, e: u8, f: u8 }";
  LexResult lx = lexed(source);
  Optional<ItemDefinition> copy;
  Optional<FieldList> fields;
  ItemDefinition assigned = *parse_item(lexed("struct Other<T>(T);").tokens);
  {
    alignas(16) unsigned char room[512];  // too small: the rest in the arena's chunks
    SyntaxResult<ItemDefinition> item = parse_item(lx.tokens, room, sizeof room);
    ASSERT_TRUE(item);
    copy.emplace(*item);
    fields.emplace(item->data.as_struct()->fields);
    SyntaxResult<ItemDefinition> again = parse_item(lx.tokens);
    assigned = std::move(*again);
  }
  std::string why;
  EXPECT_TRUE(testing::same_tokens_and_spans(to_token_stream(*copy), lx.tokens, &why)) << why;
  EXPECT_TRUE(testing::same_tokens_and_spans(to_token_stream(assigned), lx.tokens, &why)) << why;
  EXPECT_EQ(std::string_view(to_string(to_token_stream(*fields))),
            "{ a: &'a [T; 4], b: Vec<Vec<u8>>, c: (u8, u16, *const T), d: fn(u8) -> u8, e: u8, f: u8 }");
}

TEST(ItemDefinition, ParseItemRefusesLeftovers) {
  // The first `;` belongs to the item; the second, in column 11, is the leftover to be reported.
  LexResult lx = lexed("struct S; ;");
  auto r = parse_item(lx.tokens);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "unexpected token");
  EXPECT_EQ(lx.spans.describe(r.error().span()), "1:11-1:12");
}

// No input crashes the parser: every prefix of a rich item, and the item
// with each token dropped, parses or fails with an error.
TEST(ItemDefinition, SurvivesTruncatedAndGarbledInput) {
  const std::string source =
      "#[a(b)] pub(in x) enum E<'a, T: for<'b> Fn(&'b T) -> u8 + ?Sized, const N: usize = { 3 }> "
      "where <T as Tr>::X: Copy { A(&'a [T; N], fn(u8, ...) -> !), B { x: dyn A + 'a } = 1 + f::<u8>(2), }";
  // The bound includes the full length, so the rounds run from an empty source to the whole one.
  for (std::size_t n = 0; n <= source.size(); ++n) {
    LexResult lx = lex(std::string_view(source).substr(0, n));
    // A prefix the lexer refuses is passed over; the parser is given only streams that lexed.
    if (lx.error) continue;
    (void)parse_item(lx.tokens);
  }
  LexResult full = lexed(source);
  // The undamaged source must parse, or the streams below could fail for a reason other than the
  // dropped token.
  ASSERT_TRUE(parse_item(full.tokens));
  // Works on top-level tokens. A group counts as one, so dropping the braces removes all variants
  // with them.
  for (std::size_t drop = 0; drop < full.tokens.size(); ++drop) {
    TokenStream garbled;
    for (std::size_t i = 0; i < full.tokens.size(); ++i)
      if (i != drop) garbled.push(full.tokens[i]);
    (void)parse_item(garbled);
  }
}

TEST(ItemDefinition, DeepNestingIsAnErrorNotACrash) {
  // Each `&` opens another reference type, so types nest 100000 deep without any further group.
  // The 17 characters compared are the message and a space, which leaves the position out.
  std::string deep = "struct S(" + std::string(100000, '&') + "u8);";
  EXPECT_EQ(error_of<ItemDefinition>(deep).substr(0, 17), "nesting too deep ");
  // The lexer bounds nesting itself, so build the groups directly.
  TokenStream inner{Ident("u8")};
  // Each round wraps the stream so far, which puts `u8` inside 5000 pairs of parentheses; the
  // group added below is the field list around them.
  for (int i = 0; i < 5000; ++i) inner = TokenStream{Group(Delimiter::Parenthesis, std::move(inner))};
  TokenStream item{Ident("struct"), Ident("S"), Group(Delimiter::Parenthesis, std::move(inner)),
                   Punct(';', Spacing::Alone)};
  auto r = parse_item(item);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "nesting too deep");
}

}  // namespace
}  // namespace quenzel::lang

namespace quenzel::lang {
namespace {

// Random streams over the grammar's own vocabulary, nested groups
// included: every parse ends in a value or an error, never a crash.
// At namespace scope: GCC 11 takes arrays used only in a generic lambda for
// unused.
const char* const words[] = {"struct", "enum", "union", "pub", "crate", "in", "where", "for",
                             "dyn", "impl", "fn", "unsafe", "extern", "const", "mut", "Self",
                             "self", "super", "_", "T", "u8", "as", "use", "true", "async"};
// Characters are listed singly, with no terminating zero, so sizeof puncts is the number of
// choices, 16.
const char puncts[] = {'<', '>', ':', ',', ';', '=', '&', '*', '!', '?', '~', '#', '+', '-', '\'', '.'};

TEST(ItemDefinition, SurvivesRandomTokens) {
  // The fixed start value makes a build draw the same streams on each run, so a failure can be
  // repeated.
  std::uint64_t state = 0x9e3779b97f4a7c15u;
  auto next = [&](std::uint64_t n) {
    // The generator relies on unsigned arithmetic wrapping at 64 bits. The shift drops the 33 low
    // bits, whose patterns repeat soonest, and leaves 31. n must not be zero.
    state = state * 6364136223846793005u + 1442695040888963407u;
    return (state >> 33) % n;
  };
  // A lambda cannot name itself while its type is being deduced, so it is handed in as self. depth
  // counts the groups around the stream being built.
  auto stream = [&](auto& self, int depth) -> TokenStream {
    TokenStream s;
    // Gives 0 to 13 tokens at the top and 0 to 5 inside a group, so empty streams and empty groups
    // occur too.
    std::uint64_t len = next(depth == 0 ? 14 : 6);
    for (std::uint64_t i = 0; i < len; ++i) {
      // At depth 3 the draw is 0 to 3 and cannot reach the default case, so groups nest at most
      // three deep and the recursion ends.
      switch (next(depth < 3 ? 5 : 4)) {
        case 0:
        case 1: s.push(Ident(words[next(std::size(words))])); break;
        // Spacing tells whether a character joins the next one, so two colons can turn up as `::`
        // or as separate tokens.
        case 2: s.push(Punct(puncts[next(sizeof puncts)], next(2) ? Spacing::Joint : Spacing::Alone)); break;
        case 3: s.push(Literal(next(2) ? "1" : "\"s\"")); break;
        // The drawn number is cast, so Delimiter's values must cover 0 to 3; a change to that enum
        // has to be matched here.
        default: s.push(Group(static_cast<Delimiter>(next(4)), self(self, depth + 1))); break;
      }
    }
    return s;
  };
  int parsed_ok = 0;
  for (int i = 0; i < 20000; ++i) {
    TokenStream s = stream(stream, 0);
    // With a keyword and a name in front, the random tokens reach the generics and body parsers; a
    // bare stream would have to draw both itself.
    TokenStream item{Ident(next(2) ? "struct" : "enum"), Ident("S")};
    item.append(s);
    parsed_ok += static_cast<bool>(parse_item(item));
    (void)parse_item(s);
    (void)parse_complete<SyntaxType>(s);
    (void)parse_complete<WherePredicate>(s);
    (void)parse_complete<GenericArgument>(s);
    (void)parse_complete<SyntaxExpr>(s);
    (void)parse_complete<SyntaxAttribute>(s);
  }
  // Some streams have to parse, for instance a lone `;` after `struct S`; otherwise only error
  // paths would have been run.
  EXPECT_GT(parsed_ok, 0);
}

}  // namespace
}  // namespace quenzel::lang
