/*
 * Runs the `Deref` and `DerefMut` derives on small Rust items given as source strings and compares
 * what comes out with expected impls, panic messages, located errors or token positions. The
 * expected impls come from two helpers that wrap a head and a body in the fixed part of the impl,
 * so the cases spell out just what varies. Structs are covered first, then enums, then the refusal
 * of unions and the spans of tokens. The tests share only constant text, so they can run in any
 * order.
 */
#include "src/deref/expand.hpp"

#include <gtest/gtest.h>

#include <string>

#include "src/testing.hpp"

namespace quenzel::deref {
namespace {

const std::string kHeader = "#[allow(deprecated)] #[allow(unreachable_code)] #[automatically_derived] ";

// `head` is all the text between `impl` and the brace, so a generic case must supply its own `<T>`
// and where clause there.
std::string deref_impl(const std::string& head, const std::string& target, const std::string& body) {
  return kHeader + "impl " + head + " { type Target = " + target +
         "; #[inline] fn deref(&self) -> &Self::Target { " + body + " } }";
}
// There is no target to pass: `Self::Target` resolves through the `Deref` impl, which Rust
// requires as the supertrait of `DerefMut`.
std::string deref_mut_impl(const std::string& head, const std::string& body) {
  return kHeader + "impl " + head + " { #[inline] fn deref_mut(&mut self) -> &mut Self::Target { " + body + " } }";
}

// A sole field needs no attribute, `#[deref]` picks one of several, and `ignore` leaves the other:
// with field 0 ignored the body is `&self.1`. Forwarding goes one step further, so the target
// becomes the field type's own `Target`, and the impl needs a predicate that this type implements
// the trait.
TEST(Deref, StructsDereferenceToTheirOneEnabledField) {
  struct Case {
    const char* source;
    std::string expected;
  } cases[] = {
      {"struct W(String);", deref_impl("quenzel::with_trait::Deref for W", "String", "&self.0")},
      {"struct S { a: bool, #[deref] b: char, c: String }",
       deref_impl("quenzel::with_trait::Deref for S", "char", "&self.b")},
      {"struct S(#[deref(ignore)] bool, char);", deref_impl("quenzel::with_trait::Deref for S", "char", "&self.1")},
      {"struct G<'a, T: Clone>(&'a T) where T: Copy;",
       deref_impl("<'a, T: Clone> quenzel::with_trait::Deref for G<'a, T> where T: Copy", "&'a T", "&self.0")},
      // A forwarded field puts its predicate before the item's own.
      {"struct F<T> where T: Clone, { #[deref(forward)] inner: Vec<T> }",
       deref_impl("<T> quenzel::with_trait::Deref for F<T> where Vec<T> : quenzel::with_trait::Deref, T: Clone",
                  "<Vec<T> as quenzel::with_trait::Deref>::Target",
                  "<Vec<T> as quenzel::with_trait::Deref>::deref(&self.inner)")},
      {"#[deref(forward)] struct F(Box<str>);",
       deref_impl("quenzel::with_trait::Deref for F where Box<str> : quenzel::with_trait::Deref",
                  "<Box<str> as quenzel::with_trait::Deref>::Target",
                  "<Box<str> as quenzel::with_trait::Deref>::deref(&self.0)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // A failed expectation does not stop the loop, so the trace is what tells which source it
    // belongs to.
    EXPECT_TRUE(testing::generates(testing::derive("Deref", c.source), c.expected));
  }
}

TEST(DerefMut, StructsUseMutableReferencesAndTheirOwnAttribute) {
  // The two derives read different attributes: `#[deref_mut]` selects field 1 here, next to a
  // `#[deref(ignore)]` on field 0.
  EXPECT_TRUE(testing::generates(testing::derive("DerefMut", "struct W(#[deref(ignore)] u8, #[deref_mut] String);"),
                                 deref_mut_impl("quenzel::with_trait::DerefMut for W", "&mut self.1")));
  // The predicate and the call both name `DerefMut`, not `Deref`.
  EXPECT_TRUE(testing::generates(
      testing::derive("DerefMut", "struct F<T>(#[deref_mut(forward)] Vec<T>);"),
      deref_mut_impl("<T> quenzel::with_trait::DerefMut for F<T> where Vec<T> : quenzel::with_trait::DerefMut",
                     "<Vec<T> as quenzel::with_trait::DerefMut>::deref_mut(&mut self.0)")));
}

// Both directions are covered: no enabled field (unit, empty or all ignored) and two of them, as
// in `S(u8, u16)`. Neither leaves a single field to choose.
TEST(Deref, StructsWithoutExactlyOneEnabledFieldPanic) {
  const char* sources[] = {
      "struct S(u8, u16);",
      "struct S;",
      "struct S {}",
      "struct S(#[deref(ignore)] u8);",
      // `a` is the first attributed field and ignores itself: `b` joins `c`.
      "struct S { #[deref(ignore)] a: bool, b: char, #[deref] c: String }",
      // The struct's own attribute enables every field without one.
      "#[deref(forward)] struct S { a: bool, #[deref] b: char }",
  };
  for (const char* source : sources) {
    SCOPED_TRACE(source);
    EXPECT_TRUE(testing::panics_with(testing::derive("Deref", source),
                                     "derive(Deref) only works when forwarding to a single field. Try putting "
                                     "#[deref] or #[deref(ignore)] on the fields in the struct"));
    std::string mut_source = source;
    // The 7 is the length of `#[deref`, so `#[deref(ignore)]` becomes `#[deref_mut(ignore)]`. The
    // rewritten text still starts with `#[deref`, so the search must resume past `at` or it would
    // find the same attribute forever.
    for (std::size_t at = mut_source.find("#[deref"); at != std::string::npos; at = mut_source.find("#[deref", at + 1))
      mut_source.insert(at + 7, "_mut");
    EXPECT_TRUE(testing::panics_with(testing::derive("DerefMut", mut_source),
                                     "derive(DerefMut) only works when forwarding to a single field. Try putting "
                                     "#[deref_mut] or #[deref_mut(ignore)] on the fields in the struct"));
  }
}

// The expansion does not compare field types: the first case yields target `X` though `B` holds a
// `Y`. Matching on the reference `self` makes `__0` a reference already, so the arms add no `&`.
// Skipped fields stay in the pattern as `_`, which keeps the positions and names right.
TEST(Deref, EnumsMatchEachEnabledVariant) {
  struct Case {
    const char* source;
    std::string expected;
  } cases[] = {
      // The first enabled variant decides the target.
      {"enum E { A(X), B { n: Y } }",
       deref_impl("quenzel::with_trait::Deref for E", "X", "match self { E::A(__0) => __0, E::B { n: __0 } => __0 }")},
      {"enum E { A(X), B(u8, #[deref] Y), C { #[deref(ignore)] a: u8, b: Z } }",
       deref_impl("quenzel::with_trait::Deref for E", "X",
                  "match self { E::A(__0) => __0, E::B(_, __0) => __0, E::C { a: _, b: __0 } => __0 }")},
      // Only the forwarded variant adds a predicate.
      {"enum E<T> where T: Copy { A(T), B(#[deref(forward)] Box<T>) }",
       deref_impl("<T> quenzel::with_trait::Deref for E<T> where Box<T> : quenzel::with_trait::Deref, T: Copy", "T",
                  "match self { E::A(__0) => __0, E::B(__0) => <Box<T> as quenzel::with_trait::Deref>::deref(__0) }")},
      // An enum-level `forward` forwards every variant, duplicates kept.
      {"#[deref(forward)] enum E { A(String), B(String) }",
       deref_impl("quenzel::with_trait::Deref for E where String: quenzel::with_trait::Deref, "
                  "String: quenzel::with_trait::Deref",
                  "<String as quenzel::with_trait::Deref>::Target",
                  "match self { E::A(__0) => <String as quenzel::with_trait::Deref>::deref(__0), "
                  "E::B(__0) => <String as quenzel::with_trait::Deref>::deref(__0) }")},
      // A forwarded variant and nothing elsewhere: the others are off.
      {"enum E { A(u8), #[deref(forward)] B(String), C }",
       deref_impl("quenzel::with_trait::Deref for E where String: quenzel::with_trait::Deref",
                  "<String as quenzel::with_trait::Deref>::Target",
                  "match self { E::B(__0) => <String as quenzel::with_trait::Deref>::deref(__0) }")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_TRUE(testing::generates(testing::derive("Deref", c.source), c.expected));
  }
  // Forwarding `B` alone switches `A` off here too, so neither an arm nor a predicate mentions it.
  EXPECT_TRUE(testing::generates(
      testing::derive("DerefMut", "enum E { A(X), #[deref_mut(forward)] B { n: Y } }"),
      deref_mut_impl("quenzel::with_trait::DerefMut for E where Y: quenzel::with_trait::DerefMut",
                     "match self { E::B { n: __0 } => <Y as quenzel::with_trait::DerefMut>::deref_mut(__0) }")));
}

TEST(Deref, EnumVariantsWithoutExactlyOneEnabledFieldPanic) {
  // The message is the one structs get, wording included. One bad variant is enough: in the first
  // source `A` is fine and `B` has no field.
  for (const char* source : {"enum E { A(u8), B }", "enum E { A(u8), B {} }", "enum E { A(u8, u16) }",
                             "enum E { A(u8), B(#[deref(ignore)] u8) }"}) {
    SCOPED_TRACE(source);
    EXPECT_TRUE(testing::panics_with(testing::derive("Deref", source),
                                     "derive(Deref) only works when forwarding to a single field. Try putting "
                                     "#[deref] or #[deref(ignore)] on the fields in the struct"));
  }
}

// No enabled variant: Deref has no type to take its target from, and
// DerefMut matches the place behind `self`, which an empty enum allows.
TEST(Deref, EnumsWithoutEnabledVariants) {
  for (const char* source : {"enum Never {}", "#[deref(ignore)] enum Never { A(u8) }",
                             "enum Never { #[deref(ignore)] A(u8) }"}) {
    SCOPED_TRACE(source);
    // The error points at the enum's name. `#[deref(ignore)] ` takes 17 columns and `enum ` 5
    // more, which puts `Never` at column 23; without the attribute it is at 6.
    EXPECT_TRUE(testing::fails_with(testing::derive("Deref", source),
                                    "derive(Deref) needs at least one enabled variant to take its target from",
                                    source[0] == '#' ? "1:23" : "1:6"));
  }
  // Rust treats a reference as inhabited, so an empty match on plain `self` would not compile.
  EXPECT_TRUE(testing::generates(testing::derive("DerefMut", "enum Never {}"),
                                 deref_mut_impl("quenzel::with_trait::DerefMut for Never", "match *self {}")));
}

TEST(Deref, RefusesUnionsBeforeReadingAttributes) {
  for (const char* derive : {"Deref", "DerefMut"}) {
    // The field's attribute goes unmentioned: the panic is about the kind of item.
    EXPECT_TRUE(testing::panics_with(testing::derive(derive, "union U { #[deref(x)] a: u8 }"),
                                     "only structs and enums can use `derive(" + std::string(derive) + ")`"));
  }
}

TEST(Deref, KeepsInputSpansOfFieldsAndTypes) {
  //                                      1234567890123456789012
  auto out = testing::derive("Deref", "struct W { inner: u8 }");
  // Columns count from 1. Names and types copied from the input keep their place, so a compiler
  // error about them can point at the user's own code.
  EXPECT_EQ(out.position_of("W"), "1:8");
  EXPECT_EQ(out.position_of("u8"), "1:19");
  EXPECT_EQ(out.position_of("inner"), "1:12");
  // These are written by the expansion and have no place in the input.
  for (const char* written : {"quenzel", "Deref", "Target", "deref", "self"})
    EXPECT_EQ(out.position_of(written), "call-site") << written;
}

}  // namespace
}  // namespace quenzel::deref
