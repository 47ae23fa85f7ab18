/*
 * Checks the `is_*` methods that the `IsVariant` derive generates, their names and positions, and
 * its refusals. `kHeader` and `method` spell out the fixed parts of the expected code, so a row
 * shows just the impl header and its variants.
 */
#include "src/is_variant/expand.hpp"

#include <gtest/gtest.h>

#include <string>

#include "src/testing.hpp"

namespace quenzel::is_variant {
namespace {

const std::string kHeader = "#[allow(deprecated)] #[allow(unreachable_code)] #[automatically_derived] ";

// `shape` is joined directly to the variant, so it brings its own leading space: `(..)`, ` { ..
// }`, or nothing for a unit variant.
std::string method(const std::string& name, const std::string& e, const std::string& v, const std::string& shape) {
  return "#[doc = \"Returns `true` if this value is of type `\"] #[doc = stringify!(" + v +
         ")] #[doc = \"`. Returns `false` otherwise\"] #[inline] #[must_use] pub const fn " + name +
         "(&self) -> bool { quenzel::core::matches!(self, " + e + "::" + v + shape + ") }";
}

// Ignored variants get no method, but the impl is generated even when it has none. `B()` still
// needs `(..)` and `A {}` needs ` { .. }`.
TEST(IsVariant, GeneratesOneMethodPerEnabledVariant) {
  struct Case {
    const char* source;
    std::string expected;
  } cases[] = {
      {"enum Maybe<T> { Nothing, Just(T) }",
       kHeader + "impl<T> Maybe<T> { " + method("is_nothing", "Maybe", "Nothing", "") +
           method("is_just", "Maybe", "Just", "(..)") + " }"},
      // Empty lists keep their kind.
      {"enum S { Point { x: i32, y: i32 }, A {}, B() }",
       kHeader + "impl S { " + method("is_point", "S", "Point", " { .. }") + method("is_a", "S", "A", " { .. }") +
           method("is_b", "S", "B", "(..)") + " }"},
      {"enum E<'a, T: Clone> where T: Copy { #[is_variant(ignore)] X, A(&'a T) }",
       kHeader + "impl<'a, T: Clone> E<'a, T> where T: Copy { " + method("is_a", "E", "A", "(..)") + " }"},
      {"enum Never {}", kHeader + "impl Never {}"},
      {"enum E { #[is_variant(ignore)] A }", kHeader + "impl E {}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_TRUE(testing::generates(testing::derive("IsVariant", c.source), c.expected));
  }
}

// Snake case through the case conversion; a raw identifier is converted
// without its `r#`. The names carry the variant's span.
TEST(IsVariant, NamesMethodsInSnakeCaseAtTheVariant) {
  //                                             1         2         3
  //                                    1234567890123456789012345678901234567
  auto out = testing::derive("IsVariant", "enum E { XMLParser, V2, Foo2Bar, r#Match, Ñandú }");
  ASSERT_EQ(out.kind, testing::Outcome::Kind::Tokens);
  // A digit starts a new word, so `V2` becomes `is_v_2`. Columns count characters, not bytes.
  const std::pair<const char*, const char*> names[] = {{"is_xml_parser", "1:10"}, {"is_v_2", "1:21"},
                                                       {"is_foo_2_bar", "1:25"}, {"is_match", "1:34"},
                                                       {"is_ñandú", "1:43"}};
  for (const auto& [name, pos] : names) EXPECT_EQ(out.position_of(name), pos) << name;
  // The first `r#Match` is in `stringify!`; both uses keep the raw prefix that the method name
  // drops.
  EXPECT_EQ(out.position_of("r#Match", 1), "1:34");  // inside `matches!`
  EXPECT_EQ(out.position_of("matches"), "call-site");
}

// The same struct panics with a supported parameter but gives a located error with an unsupported
// one, which pins the order of the two checks. Unions panic with a different message.
TEST(IsVariant, RefusesStructsAfterTheirAttributesAndUnions) {
  EXPECT_TRUE(testing::panics_with(testing::derive("IsVariant", "struct S(#[is_variant(ignore)] u8);"),
                                   "IsVariant can only be derived for enums"));
  EXPECT_TRUE(testing::fails_with(testing::derive("IsVariant", "struct S(#[is_variant(forward)] u8);"),
                                  "Attribute parameter not supported. Supported attribute parameters are: ignore",
                                  "1:23"));
  EXPECT_TRUE(testing::panics_with(testing::derive("IsVariant", "union U { a: u8 }"),
                                   "cannot derive(IsVariant) for union"));
}

}  // namespace
}  // namespace quenzel::is_variant
