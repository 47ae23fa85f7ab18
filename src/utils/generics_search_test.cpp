/*
 * Tests the parameter search by parsing type texts and asking whether they mention the generics of
 * a parsed struct. One list must match and one must not, and a struct without parameters must
 * match nothing.
 */
#include "src/utils/generics_search.hpp"

#include <gtest/gtest.h>

#include "lang/lexer.hpp"

namespace quenzel::utils::generics_search {
namespace {

bool mentions(const lang::ItemDefinition& item, const char* type) {
  lang::LexResult lexed = lang::lex(type);
  auto ty = lang::parse_complete<lang::SyntaxType>(lexed.tokens);
  EXPECT_TRUE(ty) << type;
  // The check on `ty` avoids dereferencing a failed parse; the expectation above has already
  // recorded that failure, so a false result cannot hide it.
  return ty && GenericsSearch::from(item.generics).any_in(*ty);
}

TEST(GenericsSearch, FindsTheItemsParametersInTypes) {
  lang::LexResult lexed = lang::lex("struct S<'a, T: Clone, const N: usize>(&'a T);");
  auto item = lang::parse_item(lexed.tokens);
  ASSERT_TRUE(item);
  for (const char* type :
       {"T", "Vec<T>", "&'a str", "[bool; N]", "Foo<N>", "Foo<{ N }>", "T::Item",
        "<T as Iterator>::Item", "fn(T) -> i32", "Box<dyn Fn(&T)>", "(u8, Option<T>)",
        "Box<dyn Iterator<Item = T>>", "impl Into<T>", "*const [T]", "Foo<'a>"}) {
    EXPECT_TRUE(mentions(*item, type)) << type;
  }
  // Several of these contain a parameter's name where it must not count: after another path
  // segment, as in `crate::T` and `a::N`, or inside macro tokens.
  for (const char* type : {"String", "&'static str", "[bool; 4]", "crate::T", "super::T",
                           "my_macro!(T)", "U", "Vec<U>", "a::N", "[u8; M]"}) {
    EXPECT_FALSE(mentions(*item, type)) << type;
  }
}

TEST(GenericsSearch, ItemWithoutParametersMentionsNone) {
  lang::LexResult lexed = lang::lex("struct S(i32);");
  auto item = lang::parse_item(lexed.tokens);
  ASSERT_TRUE(item);
  for (const char* type : {"T", "&'a T", "[u8; N]", "Self"}) EXPECT_FALSE(mentions(*item, type)) << type;
}

}  // namespace
}  // namespace quenzel::utils::generics_search
