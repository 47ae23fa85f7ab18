/*
 * Derives `Unwrap` and `TryUnwrap` on small enum sources and checks what comes out. Two tests
 * compare a whole generated impl token by token, built from a shared header and a helper that
 * writes the fallback arms. Others list the method names found in the impl's body, or search the
 * printed output for fragments and source positions. Inputs that cannot be derived are checked by
 * their panic message.
 */
#include "src/unwrap/expand.hpp"

#include <gtest/gtest.h>

#include <string>

#include "src/testing.hpp"

namespace quenzel::unwrap {
namespace {

// Expected in front of the impl for both derives, so a change to these attributes shows in both
// whole-impl comparisons.
const std::string kHeader = "#[allow(deprecated)] #[allow(unreachable_code)] #[automatically_derived] ";

// Writes the fallback expected in the method `method` of the enum `Maybe`. Each piece of `arms` is
// used twice: whole as the arm's pattern, and up to its first space as the variant named in the
// panic. So `Just (..)` gives the pattern `Maybe::Just (..)` but the message names `Maybe::Just`.
std::string failed(const std::string& method, const std::string& arms) {
  std::string out = "match val { ";
  std::size_t start = 0;
  bool first = true;
  // `arms`: "Variant REST|Variant REST|..."
  while (start <= arms.size()) {
    std::size_t end = arms.find('|', start);
    // The last piece has no bar after it and runs to the end of the string. For `Just (..)|Nothing
    // ` the first pass takes 0 to 9 and the second 10 to 18; `start` then becomes 19, past the
    // size of 18, and the loop ends.
    if (end == std::string::npos) end = arms.size();
    const std::string arm = arms.substr(start, end - start);
    const std::string variant = arm.substr(0, arm.find(' '));
    out += std::string(first ? "" : ", ") + "Maybe::" + arm + " => panic!(\"called `Maybe::" + method +
           "()` on a `Maybe::" + variant + "` value\")";
    first = false;
    start = end + 1;
  }
  return out + " }";
}

// A single field gives `(T)` and `(field_0)`, which Rust reads as plain parentheses and not as a
// one-element tuple, so `unwrap_just` returns T itself. A variant without fields returns `()`.
TEST(Unwrap, GeneratesOwnedMethodsWithPanickingFallbacks) {
  // Both methods expect the same arms in declaration order: a fallback lists the method's own
  // variant too, although the outer match has already handled it.
  const std::string arms = "Just (..)|Nothing ";
  const std::string expected =
      kHeader + "impl<T> Maybe<T> { "
                "#[inline] #[track_caller] #[doc = \"Unwraps this value to the `Maybe::Just` variant.\\n\"] "
                "#[doc = \"Panics if this value is of any other type.\"] "
                "pub fn unwrap_just(self) -> (T) { match self { Maybe::Just(field_0) => (field_0), val @ _ => " +
      failed("unwrap_just", arms) +
      ", } } "
      "#[inline] #[track_caller] #[doc = \"Unwraps this value to the `Maybe::Nothing` variant.\\n\"] "
      "#[doc = \"Panics if this value is of any other type.\"] "
      "pub fn unwrap_nothing(self) -> () { match self { Maybe::Nothing => (), val @ _ => " +
      failed("unwrap_nothing", arms) + ", } } }";
  EXPECT_TRUE(testing::generates(testing::derive("Unwrap", "enum Maybe<T> { Just(T), Nothing }"), expected));
}

// The names of the methods in the impl's body, in order.
std::string methods(const testing::Outcome& out) {
  std::string names;
  // Takes the last token of the output to be the impl's brace group, so the output must end in
  // one.
  const lang::TokenStream& body = out.tokens[out.tokens.size() - 1].group()->stream();
  // Adding to `k` instead of subtracting from `size()` keeps an empty body, as for `enum Never
  // {}`, from wrapping around, and keeps `body[k + 1]` in range. Only the top level of the body is
  // scanned; parameter lists and method bodies are nested groups.
  for (std::size_t k = 0; k + 1 < body.size(); ++k)
    if (body[k].is_ident("fn")) names += (names.empty() ? "" : " ") + std::string(body[k + 1].ident()->text());
  return names;
}

// On the enum, `ref` and `ref_mut` add to the owned form instead of replacing it, and methods are
// grouped by variant, not by form. Names are snake-cased with a digit starting a new word:
// `SomeValue` gives `some_value` and `V2` gives `v_2`. An empty list means that the derive
// succeeds with an impl that has no methods.
TEST(Unwrap, GeneratesTheFormsTheEnumAsksFor) {
  struct Case {
    const char* source;
    const char* methods;
  } cases[] = {
      {"#[unwrap(ref)] enum E { A(u8), B }", "unwrap_a unwrap_a_ref unwrap_b unwrap_b_ref"},
      {"#[unwrap(owned, ref, ref_mut)] enum E { A(u8) }", "unwrap_a unwrap_a_ref unwrap_a_mut"},
      {"#[unwrap(ref_mut())] enum E { A(u8) }", "unwrap_a unwrap_a_mut"},
      // A variant's own `ref` adds nothing; it enables only that variant.
      {"enum E { A(u8), #[unwrap(ref)] B(u8) }", "unwrap_b"},
      // The first attributed variant unsets the enum-level `owned`.
      {"enum E { #[unwrap(ref, ref_mut)] A(u8), B(u8) }", ""},
      {"enum E { #[unwrap(ignore)] A(u8), SomeValue(u8), V2 }", "unwrap_some_value unwrap_v_2"},
      {"enum Never {}", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    auto out = testing::derive("Unwrap", c.source);
    // Must stop the test on failure, because `methods` indexes into the generated tokens.
    ASSERT_EQ(out.kind, testing::Outcome::Kind::Tokens) << out.message;
    EXPECT_EQ(methods(out), c.methods);
  }
}

// Covers a variant with two fields, one with empty parentheses, and an ignored one with named
// fields, all with the three forms switched on at the enum.
TEST(Unwrap, ReferenceFormsAndFieldShapes) {
  auto out = testing::derive("Unwrap", "#[unwrap(ref, ref_mut)] enum P<A, B> { Pair(A, B), #[unwrap(ignore)] N { x: u8 }, E() }");
  ASSERT_EQ(out.kind, testing::Outcome::Kind::Tokens) << out.message;
  const std::string text = lang::to_string(out.tokens);
  // The fragment is lexed and printed the same way as the output, so spacing in the literals below
  // does not matter. It only has to lex, which is why pieces of a match can be searched for.
  auto has = [&](const char* source) {
    const std::string want = lang::to_string(testing::lex_source(source).tokens);
    return text.find(want) != std::string::npos;
  };
  EXPECT_TRUE(has("pub fn unwrap_pair_ref(&self) -> (&A, &B)"));
  // The pattern has no `&` or `ref` in any form; the reference comes from matching on `self`, and
  // only the signature spells it out.
  EXPECT_TRUE(has("P::Pair(field_0, field_1) => (field_0, field_1), val @ _ => match val"));
  EXPECT_TRUE(has("pub fn unwrap_pair_mut(&mut self) -> (&mut A, &mut B)"));
  // `E()` has no fields, so it returns `()` like a unit variant, but its pattern keeps the
  // parentheses.
  EXPECT_TRUE(has("pub fn unwrap_e(self) -> ()"));
  EXPECT_TRUE(has("P::E() => (), val @ _"));
  // The ignored variant has an arm in every fallback, kept with its kind.
  EXPECT_TRUE(has("P::N { .. } => panic!(\"called `P::unwrap_e()` on a `P::N` value\"), P::E(..) => panic!"));
  EXPECT_TRUE(has("#[doc = \"Unwraps this mutable reference to the `P::Pair` variant.\\n\"]"));
  // The method name carries the span of its variant, which starts after 39 characters of source.
  // The field names are made up by the derive and have no place in the source.
  EXPECT_EQ(out.position_of("unwrap_pair_ref"), "1:40");  // at `Pair`
  EXPECT_EQ(out.position_of("field_0"), "call-site");
}

// These inputs end in a panic, not in a syntax error with a position. Named fields are refused by
// the kind of braces, not by the number of fields, so `B {}` fails like `B { x: u8 }`. One such
// variant stops the whole derive, even after a valid `A(u8)`.
TEST(Unwrap, Panics) {
  struct Case {
    const char* derive;
    const char* source;
    std::string message;
  } cases[] = {
      {"Unwrap", "enum E { A(u8), B { x: u8 } }", "cannot unwrap anonymous records"},
      {"Unwrap", "enum E { A(u8), B {} }", "cannot unwrap anonymous records"},
      {"TryUnwrap", "enum E { B { x: u8 } }", "cannot unwrap anonymous records"},
      {"Unwrap", "struct S(u8);", "Unwrap can only be derived for enums"},
      {"TryUnwrap", "struct S(u8);", "TryUnwrap can only be derived for enums"},
      {"Unwrap", "union U { a: u8 }", "cannot derive(Unwrap) for union"},
      {"TryUnwrap", "union U { a: u8 }", "cannot derive(TryUnwrap) for union"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_TRUE(testing::panics_with(testing::derive(c.derive, c.source), c.message));
  }
  // A disabled variant with named fields only shows in fallbacks.
  EXPECT_EQ(testing::derive("Unwrap", "enum E { A(u8), #[unwrap(ignore)] B { x: u8 } }").kind,
            testing::Outcome::Kind::Tokens);
}

TEST(TryUnwrap, GeneratesMethodsReturningTheValueOnFailure) {
  // Writes one fallback arm. `val @` binds the whole value again so that it can be handed back
  // inside the error; `v` may carry a rest such as `Just (..)`, of which only the name before the
  // space goes into `stringify!`.
  auto err = [](const char* v, const char* m) {
    return std::string("val @ Maybe::") + v + " => quenzel::core::result::Result::Err(quenzel::TryUnwrapError::<_>::new(val, "
           "stringify!(Maybe), stringify!(" + (std::string(v).substr(0, std::string(v).find(' '))) + "), stringify!(" + m + "), ))";
  };
  // `Nothing` is declared first here, so both the methods and the arms of each fallback start with
  // it; the order follows the source.
  const std::string expected =
      kHeader + "impl<T> Maybe<T> { "
                "#[inline] #[track_caller] #[doc = \"Attempts to unwrap this value to the `Maybe::Nothing` variant.\\n\"] "
                "#[doc = \"Returns a [TryUnwrapError] with the original value if this value is of any other type.\"] "
                "pub fn try_unwrap_nothing(self) -> quenzel::core::result::Result<(), quenzel::TryUnwrapError<Self>> { "
                "match self { Maybe::Nothing => quenzel::core::result::Result::Ok(()), val @ _ => match val { " +
      err("Nothing", "try_unwrap_nothing") + ", " + err("Just (..)", "try_unwrap_nothing") +
      " }, } } "
      "#[inline] #[track_caller] #[doc = \"Attempts to unwrap this value to the `Maybe::Just` variant.\\n\"] "
      "#[doc = \"Returns a [TryUnwrapError] with the original value if this value is of any other type.\"] "
      "pub fn try_unwrap_just(self) -> quenzel::core::result::Result<(T), quenzel::TryUnwrapError<Self>> { "
      "match self { Maybe::Just(field_0) => quenzel::core::result::Result::Ok((field_0)), val @ _ => match val { " +
      err("Nothing", "try_unwrap_just") + ", " + err("Just (..)", "try_unwrap_just") + " }, } } }";
  EXPECT_TRUE(testing::generates(testing::derive("TryUnwrap", "enum Maybe<T> { Nothing, Just(T) }"), expected));
}

// The enum-level `#[unwrap(ignore)]` belongs to the other derive and must have no effect: all
// three methods are still generated.
TEST(TryUnwrap, ReferenceFormsAndItsOwnAttribute) {
  auto out = testing::derive("TryUnwrap", "#[unwrap(ignore)] #[try_unwrap(ref, ref_mut)] enum E { A(u8, char) }");
  ASSERT_EQ(out.kind, testing::Outcome::Kind::Tokens) << out.message;
  EXPECT_EQ(methods(out), "try_unwrap_a try_unwrap_a_ref try_unwrap_a_mut");
  const std::string text = lang::to_string(out.tokens);
  // The error type follows the receiver: the reference forms give back `&Self` or `&mut Self`,
  // while the owned form gives back `Self`.
  for (const char* source :
       {"pub fn try_unwrap_a_ref(&self) -> quenzel::core::result::Result<(&u8, &char), quenzel::TryUnwrapError<&Self>>",
        "pub fn try_unwrap_a_mut(&mut self) -> quenzel::core::result::Result<(&mut u8, &mut char), "
        "quenzel::TryUnwrapError<&mut Self>>",
        "#[doc = \"Attempts to unwrap this reference to the `E::A` variant.\\n\"]"}) {
    EXPECT_NE(text.find(lang::to_string(testing::lex_source(source).tokens)), std::string::npos) << source;
  }
}

}  // namespace
}  // namespace quenzel::unwrap
