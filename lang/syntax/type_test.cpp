#include "lang/syntax/tree.hpp"

#include "lang/syntax/item.hpp"

#include "lang/syntax/testing.hpp"

namespace quenzel::lang {
namespace {

using testing::error_of;
using testing::parsed;
using testing::text_of;

TEST(SyntaxType, Shapes) {
  EXPECT_TRUE(parsed<SyntaxType>("()").get<TypeTuple>());
  // The trailing comma makes a one-element tuple; without it, as in the next case, the parentheses
  // merely wrap the type.
  EXPECT_EQ(parsed<SyntaxType>("(u8,)").get<TypeTuple>()->elems.size(), 1u);
  EXPECT_TRUE(parsed<SyntaxType>("(u8)").get<TypeParen>());
  EXPECT_TRUE(parsed<SyntaxType>("[u8]").get<TypeSlice>());
  // An array length is an expression: 3 gives a literal and N a path.
  EXPECT_TRUE(parsed<SyntaxType>("[u8; 3]").get<TypeArray>()->len->literal());
  EXPECT_TRUE(parsed<SyntaxType>("[u8; N]").get<TypeArray>()->len->path());
  EXPECT_TRUE(parsed<SyntaxType>("*mut u8").get<TypePtr>()->is_mut());
  EXPECT_TRUE(parsed<SyntaxType>("&'a mut u8").get<TypeReference>()->mut_kw);
  EXPECT_TRUE(parsed<SyntaxType>("dyn A + B").get<TypeTraitObject>()->dyn_kw);
  // Bounds joined by + form a trait object even without dyn, and the lifetime counts as a bound,
  // hence three.
  EXPECT_EQ(parsed<SyntaxType>("A + B + 'a").get<TypeTraitObject>()->bounds.size(), 3u);
  EXPECT_TRUE(parsed<SyntaxType>("impl A").get<TypeImplTrait>());
  EXPECT_TRUE(parsed<SyntaxType>("!").get<TypeNever>());
  EXPECT_TRUE(parsed<SyntaxType>("_").get<TypeInfer>());
  EXPECT_TRUE(parsed<SyntaxType>("m![x]").get<TypeMacro>());
  // The closing ... is recorded in variadic.
  EXPECT_TRUE(parsed<SyntaxType>("unsafe extern \"C\" fn(u8, ...)").get<TypeBareFn>()->variadic);

  SyntaxType q = parsed<SyntaxType>("<T as a::Tr<U>>::X::Y");
  const TypePath* qp = q.get<TypePath>();
  ASSERT_TRUE(qp && qp->qself);
  // The trait's segments sit in the same path as those after the bracket: a, Tr, X, Y make four.
  // Position 2 counts how many belong to the trait, so X is the first segment past it.
  EXPECT_EQ(qp->qself->position, 2u);
  EXPECT_EQ(qp->path.segments.size(), 4u);
  // Without an as clause no segment belongs to a trait, so the position is 0.
  EXPECT_EQ(parsed<SyntaxType>("<T>::X").get<TypePath>()->qself->position, 0u);

  // One argument of each kind. The literal and the braced block are both const arguments, while
  // Item = u8 and K = 1 are told apart by what follows the equals sign.
  SyntaxType args = parsed<SyntaxType>("Foo<'a, T, 3, {N}, Item = u8, Assoc: Copy, K = 1>");
  const auto& list = args.get<TypePath>()->path.segments[0].arguments.angle_bracketed()->args;
  ASSERT_EQ(list.size(), 7u);
  EXPECT_TRUE(list[0].lifetime());
  EXPECT_TRUE(list[1].type());
  EXPECT_TRUE(list[2].const_arg()->literal());
  EXPECT_TRUE(list[3].const_arg()->block());
  EXPECT_TRUE(list[4].assoc_type());
  EXPECT_TRUE(list[5].constraint());
  EXPECT_TRUE(list[6].assoc_const());

  // The call-like form is still a path; its inputs and output live in the segment's arguments.
  SyntaxType fn_type = parsed<SyntaxType>("Fn(u8, u16) -> bool");
  const auto* fn = fn_type.get<TypePath>();
  const auto* paren = fn->path.segments[0].arguments.parenthesized();
  ASSERT_TRUE(paren);
  EXPECT_EQ(paren->inputs.size(), 2u);
  EXPECT_TRUE(paren->output.type());
}

// A type of one identifier is read without the whole path grammar: every
// token that goes on with a path must still be read as part of it. So are
// a bound, a field's, a predicate's and a referenced type in an item.
TEST(SyntaxType, OneIdentifierEndsOnlyWhereThePathDoes) {
  struct Case {
    const char* text;
    std::size_t segments;
    bool args;
  };
  for (Case c : {Case{"T", 1, false}, Case{"T::U", 2, false}, Case{"T<u8>", 1, true}, Case{"T::<u8>", 1, true},
                 Case{"Fn(u8)", 1, true}}) {
    const SyntaxType ty = parsed<SyntaxType>(c.text);
    const std::string t = c.text;
    const ItemDefinition item =
        parsed<ItemDefinition>("struct S<X: " + t + "> where " + t + ": " + t + " { f: &'a " + t + ", g: " + t + " }");
    const PredicateType* pred = item.generics.where_clause->predicates[0].type();
    const auto& fields = item.data.as_struct()->fields.fields;
    const TypeReference* ref = fields[0].ty.get<TypeReference>();
    ASSERT_TRUE(ty.get<TypePath>() && pred && ref && ref->lifetime) << t;
    for (const SyntaxPath* p : {&ty.get<TypePath>()->path, &item.generics.params[0].type()->bounds[0].trait()->path,
                                &pred->bounds[0].trait()->path, &pred->bounded_ty.get<TypePath>()->path,
                                &ref->elem->get<TypePath>()->path, &fields[1].ty.get<TypePath>()->path}) {
      EXPECT_EQ(p->segments.size(), c.segments) << t;
      EXPECT_EQ(!p->segments[0].arguments.is_none(), c.args) << t;
    }
  }
  EXPECT_TRUE(parsed<SyntaxType>("T + Send").get<TypeTraitObject>());
  EXPECT_TRUE(parsed<SyntaxType>("m!(x)").get<TypeMacro>());
  EXPECT_EQ(text_of(parsed<SyntaxType>("(T, [U; 3], &V)")), "(T, [U; 3], &V)");
}

// A lone identifier as a type argument is built at once, yet it counts
// towards the nesting limit as any other type would.
TEST(SyntaxType, LoneArgumentKeepsTheNestingLimit) {
  for (std::size_t n = 195; n <= 205; ++n) {
    std::string open, close;
    for (std::size_t i = 0; i < n; ++i) open += "A<", close += ">";
    const std::string lone = error_of<SyntaxType>(open + "T" + close);
    EXPECT_EQ(lone, error_of<SyntaxType>(open + "T::U" + close)) << n;
    EXPECT_EQ(lone == "ok", n < 200) << n << lone;
    // A reference's type in a field, read at one look too.
    const std::string refs(n, '&');
    EXPECT_EQ(error_of<ItemDefinition>("struct S(" + refs + "T);"),
              error_of<ItemDefinition>("struct S(" + refs + "T::U);"))
        << n;
  }
}

// `dyn` begins a trait object only where a bound follows it; elsewhere it
// is the identifier of an edition-2015 path.
TEST(SyntaxType, DynIsAPathWhereNoBoundFollows) {
  for (const char* path : {"dyn", "dyn::Trait", "dyn<u8>", "dyn::<u8>"})
    EXPECT_TRUE(parsed<SyntaxType>(path).get<TypePath>()) << path;
  // In the last string the first dyn is the keyword and the second is the name of the bound.
  for (const char* object : {"dyn Trait", "dyn 'a", "dyn ?Sized", "dyn (Trait)", "dyn for<'a> Fn(&'a u8)", "dyn dyn"})
    EXPECT_TRUE(parsed<SyntaxType>(object).get<TypeTraitObject>()) << object;
  // A + cannot start a bound, so dyn is itself a path here and becomes the first bound beside
  // Send.
  EXPECT_TRUE(parsed<SyntaxType>("dyn + Send").get<TypeTraitObject>());
}

TEST(SyntaxType, ComparesStructurallyIgnoringSpans) {
  SyntaxType read = parsed<SyntaxType>("Vec<Option<&'a str>>");
  // The second reading differs in spans and also in spacing: its closing brackets are two separate
  // tokens, where the first text has them joined.
  SyntaxType written = parse_template<SyntaxType>(lex_call_site("Vec < Option < & 'a str > >"));
  EXPECT_EQ(read, written);
  EXPECT_NE(read, parsed<SyntaxType>("Vec<Option<&'b str>>"));
  EXPECT_NE(parsed<SyntaxType>("(u8)"), parsed<SyntaxType>("(u8,)"));
  EXPECT_NE(parsed<SyntaxType>("[u8; 3]"), parsed<SyntaxType>("[u8; 4]"));
  EXPECT_EQ(parsed<SyntaxPath>("a::b<T>"), parsed<SyntaxPath>("a :: b < T >"));
}

TEST(SyntaxPath, Queries) {
  EXPECT_TRUE(parsed<SyntaxPath>("from").is_ident("from"));
  EXPECT_FALSE(parsed<SyntaxPath>("from").is_ident("into"));
  // A leading ::, a second segment or generic arguments each stop a path from counting as a plain
  // identifier, even when its first name matches.
  EXPECT_FALSE(parsed<SyntaxPath>("::from").is_ident("from"));
  EXPECT_FALSE(parsed<SyntaxPath>("from::x").is_ident("from"));
  EXPECT_FALSE(parsed<SyntaxPath>("from<T>").is_ident("from"));
  EXPECT_FALSE(parsed<SyntaxPath>("a::b").get_ident());
  EXPECT_EQ(*parsed<SyntaxPath>("Self").get_ident(), Ident("Self"));
  // from_ident accepts a keyword that the parser refuses, as the ref error below shows.
  EXPECT_TRUE(SyntaxPath::from_ident(Ident("ref")).is_ident("ref"));
  // The end column is exclusive: the three characters of the literal occupy columns 1 to 3, giving
  // 1:1-1:4.
  EXPECT_EQ(error_of<SyntaxPath>("\"x\""), "expected identifier @ 1:1-1:4");
  // No token is left to point at, so the position falls back to the call site.
  EXPECT_EQ(error_of<SyntaxPath>("a::"), "unexpected end of input, expected identifier @ call-site");
  EXPECT_EQ(error_of<SyntaxPath>("ref"), "expected identifier, found keyword `ref` @ 1:1-1:4");
  // Parenthesised arguments belong to types and bounds, not to a bare path.
  EXPECT_EQ(error_of<SyntaxPath>("types(u8)"), "unexpected token @ 1:6-1:10");
}

// One segment is kept inline and more on the heap: copies, moves and
// growth must keep every segment and separator in either form.
TEST(SyntaxPath, CopiesMovesAndGrowsInBothForms) {
  for (const char* text : {"Vec<u8>", "::a::b<T>::c", "a::b"}) {
    const SyntaxPath path = parsed<SyntaxPath>(text);
    SyntaxPath copy = path;
    EXPECT_EQ(copy, path) << text;
    // The source is left moved-from here and is assigned again below, which must restore it fully.
    SyntaxPath moved = std::move(copy);
    EXPECT_EQ(to_string(moved), to_string(path)) << text;
    copy = moved;
    // Overwriting moved must leave copy untouched, which would fail if the two shared storage.
    moved = parsed<SyntaxPath>("x");
    EXPECT_EQ(to_string(copy), to_string(path)) << text;
    EXPECT_NE(moved, path) << text;
    // For Vec<u8> this push takes the path from one segment to two, out of the inline form. The
    // push also supplies the separator, so the text gains ::last.
    copy.segments.push(PathSegment(Ident("last")));
    EXPECT_EQ(to_string(copy), to_string(path) + "::last") << text;
    EXPECT_EQ(copy.segments.back().ident, Ident("last")) << text;
  }
}

TEST(SyntaxType, Errors) {
  EXPECT_EQ(error_of<SyntaxType>("*u8"), "expected `const` or `mut` @ 1:2-1:4");
  // Input that ends inside brackets is reported at the closing bracket, column 6 here.
  EXPECT_EQ(error_of<SyntaxType>("[u8; ]"), "unexpected end of input, expected expression @ 1:6-1:7");
  // After & a single bound is read, so the + at column 8 is left over.
  EXPECT_EQ(error_of<SyntaxType>("&dyn A + B"), "unexpected token @ 1:8-1:9");
  EXPECT_EQ(error_of<SyntaxType>("(u8 u8)"), "expected `,` @ 1:5-1:7");
}

}  // namespace
}  // namespace quenzel::lang
