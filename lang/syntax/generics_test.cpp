/*
 * Checks how a parsed item's generics are split into the three pieces an impl header needs, and
 * how where predicates read and print. Sources are parsed into an ItemDefinition, split_for_impl
 * divides its generics, and the pieces are compared as token text or with their spans. Parameters
 * and predicates pushed in code go through the same split.
 */
#include "lang/syntax/tree.hpp"

#include "lang/syntax/testing.hpp"

namespace quenzel::lang {
namespace {

using testing::parsed;
using testing::text_of;

TEST(ItemGenerics, SplitForImpl) {
  struct Case {
    const char* item;
    // Keeps bounds and attributes but loses defaults: `<T = i32, const N: u8 = 3>` becomes `<T,
    // const N: u8>`.
    const char* impl_generics;
    // Arguments only, so the same list becomes `<T, N>`, and `'a: 'b` becomes `'a`.
    const char* type_generics;
    // Empty also when `where` is written without a predicate, as in case E.
    const char* where_clause;
  } cases[] = {
      {"struct S;", "", "", ""},
      {"struct S<>;", "", "", ""},
      {"struct S<T>(T);", "<T>", "<T>", ""},
      {"struct W<'a, T: Clone, const N: usize> where T: Copy { r: &'a [T; N] }",
       "<'a, T: Clone, const N: usize>", "<'a, T, N>", "where T: Copy"},
      {"struct D<T = i32, const N: u8 = 3>(T);", "<T, const N: u8>", "<T, N>", ""},
      // Lifetimes first whatever the written order; a lifetime keeps its bounds.
      {"struct O<T, 'a: 'b, 'b, U: 'a>(T);", "<'a: 'b, 'b, T, U: 'a>", "<'a, 'b, T, U>", ""},
      {"struct C<T: ?Sized + for<'x> Fn(&'x u8)>(T);", "<T: ?Sized + for<'x> Fn(&'x u8)>", "<T>", ""},
      {"struct A<#[cfg(x)] T>(T);", "<#[cfg(x)] T>", "<T>", ""},
      {"struct E<T> where {}", "<T>", "<T>", ""},
      {"struct T<T,>(T);", "<T,>", "<T,>", ""},
  };
  for (const Case& c : cases) {
    ItemDefinition item = parsed<ItemDefinition>(c.item);
    auto [ig, tg, wc] = item.generics.split_for_impl();
    // The expected text is lexed and printed the same way as the piece, so spacing in the table
    // need not match.
    EXPECT_EQ(text_of(ig), text_of(testing::lexed(c.impl_generics).tokens)) << c.item;
    EXPECT_EQ(text_of(tg), text_of(testing::lexed(c.type_generics).tokens)) << c.item;
    EXPECT_EQ(text_of(wc), text_of(testing::lexed(c.where_clause).tokens)) << c.item;
  }
}

TEST(ItemGenerics, SplitKeepsInputSpans) {
  LexResult lx = testing::lexed("struct S<'a, T: 'a>(T);");
  ItemDefinition item = *parse_item(lx.tokens);
  // This input has its lifetime first and no default, so the split has nothing to move or drop and
  // must equal the generics as printed, spans included.
  TokenStream impl = to_token_stream(item.generics.split_for_impl().impl_generics);
  std::string why;
  EXPECT_TRUE(testing::same_tokens_and_spans(impl, to_token_stream(item.generics), &why)) << why;
}

TEST(ItemGenerics, AddingParametersAndPredicates) {
  ItemDefinition item = parsed<ItemDefinition>("struct S<'a, T>(&'a T) where T: Clone;");
  ItemGenerics g = item.generics;
  // The type is pushed before the lifetime, yet the lifetime must print before T.
  g.push_param(parse_template<GenericParam>(lex_call_site("__AsT: ?Sized")));
  g.push_param(GenericParam(LifetimeParam(Lifetime("__quenzel_into"))));
  g.push_predicate(parse_template<WherePredicate>(lex_call_site("Vec<T>: From<__AsT>")));
  auto [ig, tg, wc] = g.split_for_impl();
  EXPECT_EQ(text_of(ig), text_of(lex_call_site("<'a, '__quenzel_into, T, __AsT: ?Sized>")));
  EXPECT_EQ(text_of(tg), text_of(lex_call_site("<'a, '__quenzel_into, T, __AsT>")));
  EXPECT_EQ(text_of(wc), text_of(lex_call_site("where T: Clone, Vec<T>: From<__AsT>")));
  // The original is untouched, and generics without any get their `<>` and `where`.
  EXPECT_EQ(item.generics.params.size(), 2u);
  ItemGenerics none;
  none.push_param(GenericParam(TypeParam(Ident("X"))));
  none.push_predicate(parse_template<WherePredicate>(lex_call_site("X: Copy")));
  EXPECT_EQ(text_of(none.split_for_impl().impl_generics), text_of(lex_call_site("<X>")));
  EXPECT_EQ(text_of(none.split_for_impl().where_clause), text_of(lex_call_site("where X: Copy")));
}

TEST(WherePredicate, Forms) {
  for (const char* source : {"T: Clone", "'a: 'b + 'c", "for<'a> &'a T: Send", "T:", "<T as Tr>::X: Copy + 'static",
                             "T: Iterator<Item = u8> + ?Sized", "Self: Sized"}) {
    EXPECT_TRUE(testing::round_trips<WherePredicate>(source)) << source;
  }
  // A predicate on a lifetime is reached through lifetime(), one on a type through type().
  EXPECT_TRUE(parsed<WherePredicate>("'a: 'b").lifetime());
  EXPECT_EQ(parsed<WherePredicate>("T: A + B").type()->bounds.size(), 2u);
  EXPECT_TRUE(testing::round_trips<WhereClause>("where T: Clone, U: Copy,"));
}

}  // namespace
}  // namespace quenzel::lang
