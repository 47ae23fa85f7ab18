#include "src/constructor/expand.hpp"

#include <gtest/gtest.h>

#include <string>

#include "src/testing.hpp"

namespace quenzel::constructor {
namespace {

// Stops before `#[automatically_derived]`, because attributes copied from the item are written
// between the two.
const std::string kHeader =
    "#[allow(deprecated)] #[allow(missing_docs)] #[allow(unreachable_code)] ";

// Unit and named structs get a braced body and tuple structs a call, even with no fields: `Unit
// {}` against `Tuple()`. Parameter defaults such as `T = i32` vanish from the impl header, where
// Rust does not allow them, and bounds vanish from the type arguments, so `W<'a, T: Clone, const
// N: usize>` is named as `W<'a, T, N>`.
TEST(Constructor, GeneratesNewForEveryStructShape) {
  struct Case {
    const char* source;
    std::string expected;
  } cases[] = {
      {"struct MyInts(i32, i32);",
       kHeader + "#[automatically_derived] impl MyInts { #[inline] "
                 "pub const fn new(__0: i32, __1: i32) -> MyInts { MyInts(__0, __1) } }"},
      {"pub struct Point2D { pub x: i32, y: i32, }",
       kHeader + "#[automatically_derived] impl Point2D { #[inline] "
                 "pub const fn new(x: i32, y: i32) -> Point2D { Point2D { x: x, y: y } } }"},
      {"struct Unit;",
       kHeader + "#[automatically_derived] impl Unit { #[inline] pub const fn new() -> Unit { Unit {} } }"},
      {"struct Empty {}",
       kHeader + "#[automatically_derived] impl Empty { #[inline] pub const fn new() -> Empty { Empty {} } }"},
      {"struct Tuple();",
       kHeader + "#[automatically_derived] impl Tuple { #[inline] pub const fn new() -> Tuple { Tuple() } }"},
      {"struct W<'a, T: Clone, const N: usize> where T: Copy { r: &'a [T; N] }",
       kHeader + "#[automatically_derived] impl<'a, T: Clone, const N: usize> W<'a, T, N> where T: Copy "
                 "{ #[inline] pub const fn new(r: &'a [T; N]) -> W<'a, T, N> { W { r: r } } }"},
      {"struct D<T = i32, const N: usize = 3>(T);",
       kHeader + "#[automatically_derived] impl<T, const N: usize> D<T, N> { #[inline] "
                 "pub const fn new(__0: T) -> D<T, N> { D(__0) } }"},
      {"struct P<U>(pub U, Vec<U>) where U: Copy;",
       kHeader + "#[automatically_derived] impl<U> P<U> where U: Copy { #[inline] "
                 "pub const fn new(__0: U, __1: Vec<U>) -> P<U> { P(__0, __1) } }"},
      {"struct R { r#type: u8, r#fn: &'static str }",
       kHeader + "#[automatically_derived] impl R { #[inline] pub const fn new(r#type: u8, r#fn: &'static str) "
                 "-> R { R { r#type: r#type, r#fn: r#fn } } }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_TRUE(testing::generates(testing::derive("Constructor", c.source), c.expected));
  }
}

// Exactly the one-identifier paths `allow` and `expect` are copied, in the
// item's order and in any argument form; nothing else is.
TEST(Constructor, CopiesTheItemsAllowAndExpectAttributes) {
  // The near misses are `::allow` and `lint::allow`, which end in the right word but are not a
  // single identifier, and the `allow(dead_code)` nested in `cfg_attr`, which is an argument and
  // not the attribute's own path.
  auto out = testing::derive("Constructor",
                             "#[allow(non_snake_case)]\n"
                             "/// A unit.\n"
                             "#[derive(Clone)]\n"
                             "#[expect(dead_code)]\n"
                             "#[cfg_attr(test, allow(dead_code))]\n"
                             "#[::allow(unused)]\n"
                             "#[lint::allow(unused)]\n"
                             "#[allow]\n"
                             "#[expect = \"x\"]\n"
                             "struct S;");
  EXPECT_TRUE(testing::generates(
      out, kHeader + "#[allow(non_snake_case)] #[expect(dead_code)] #[allow] #[expect = \"x\"] "
                     "#[automatically_derived] impl S { #[inline] pub const fn new() -> S { S {} } }"));
  // Occurrences 0 to 2 of `#` open the three header attributes, so number 3 starts the first
  // copied one.
  EXPECT_EQ(out.position_of("#", 3), "1:1");  // the copy keeps the item's own spans
  EXPECT_EQ(out.position_of("non_snake_case"), "1:9");
  EXPECT_EQ(out.position_of("dead_code"), "4:10");
}

// The item identifier, the generics, the field identifiers and types keep
// their input spans; everything the template writes is at the call site.
TEST(Constructor, KeepsInputSpansOfWhatItCopies) {
  //                                          1         2         3         4
  //                                 1234567890123456789012345678901234567890123456
  auto named = testing::derive("Constructor", "struct Pair<T: Copy> { first: T, second: u8 }");
  ASSERT_TRUE(testing::generates(named, kHeader + "#[automatically_derived] impl<T: Copy> Pair<T> { #[inline] "
                                                  "pub const fn new(first: T, second: u8) -> Pair<T> "
                                                  "{ Pair { first: first, second: second } } }"));
  // The name is written three times: as the impl target, in the return type and in the struct
  // literal.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(named.position_of("Pair", i), "1:8") << i;
  EXPECT_EQ(named.position_of("T", 0), "1:13");  // impl parameters
  EXPECT_EQ(named.position_of("Copy"), "1:16");
  EXPECT_EQ(named.position_of("T", 1), "1:13");  // type arguments
  // Parameter name, field name and field value are three copies of one identifier.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(named.position_of("first", i), "1:24") << i;
  EXPECT_EQ(named.position_of("T", 2), "1:31");  // the field type
  EXPECT_EQ(named.position_of("u8"), "1:42");
  // The first occurrence of each is checked; `-` is the first half of the arrow `->`.
  for (const char* written : {"#", "allow", "impl", "pub", "const", "fn", "new", "{", "(", "-"})
    EXPECT_EQ(named.position_of(written), "call-site") << written;
  EXPECT_EQ(named.position_of(":", 0), "1:14");       // the bound's colon, copied
  EXPECT_EQ(named.position_of(":", 1), "call-site");  // `first: T` in the parameters

  auto tuple = testing::derive("Constructor", "struct Tup(u8);");
  EXPECT_EQ(tuple.position_of("Tup", 2), "1:8");
  EXPECT_EQ(tuple.position_of("u8"), "1:12");
  EXPECT_EQ(tuple.position_of("__0", 0), "call-site");
  EXPECT_EQ(tuple.position_of("__0", 1), "call-site");
}

// Sixteen fields are kept on the stack, more on the heap: both sides of the
// edge give every field, in order.
TEST(Constructor, GivesEveryFieldOfAWideStruct) {
  for (int count : {16, 17}) {
    std::string tuple_source = "struct T(", tuple_params, tuple_body;
    std::string named_source = "struct N {", named_params, named_body;
    for (int i = 0; i < count; ++i) {
      const std::string sep = i ? ", " : "";
      const std::string n = std::to_string(i);
      tuple_source += sep + "u" + n;
      tuple_params += sep + "__" + n + ": u" + n;
      tuple_body += sep + "__" + n;
      named_source += sep + "f" + n + ": u" + n;
      named_params += sep + "f" + n + ": u" + n;
      named_body += sep + "f" + n + ": f" + n;
    }
    SCOPED_TRACE(count);
    EXPECT_TRUE(testing::generates(testing::derive("Constructor", tuple_source + ");"),
                                   kHeader + "#[automatically_derived] impl T { #[inline] pub const fn new(" +
                                       tuple_params + ") -> T { T(" + tuple_body + ") } }"));
    EXPECT_TRUE(testing::generates(testing::derive("Constructor", named_source + "}"),
                                   kHeader + "#[automatically_derived] impl N { #[inline] pub const fn new(" +
                                       named_params + ") -> N { N { " + named_body + " } } }"));
  }
}

// The refusal is a panic, not a syntax error, so there is a message to check but no position. An
// empty enum is refused as well, and attributes or generics on the item make no difference.
TEST(Constructor, RefusesEnumsAndUnions) {
  for (const char* source : {"enum E { A, B(u8), C { x: u8 } }", "enum Never {}",
                             "union U { a: u8, b: u16 }", "#[allow(dead_code)] pub union V<T: Copy> { t: T }"}) {
    SCOPED_TRACE(source);
    EXPECT_TRUE(testing::panics_with(testing::derive("Constructor", source),
                                     "Only structs can derive a constructor"));
  }
}

}  // namespace
}  // namespace quenzel::constructor
