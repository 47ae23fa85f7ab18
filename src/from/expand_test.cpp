/*
 * Runs the derive on source text and compares the tokens it gives with expected text, or the error
 * with its message and position. `conversion` and `impl` write out the fixed frame of a generated
 * impl, so a table row states just what varies: generics, source type, target and body. Rows with
 * several impls join them in the order in which they are generated. For span checks `initialiser`
 * digs a constructor's field group out of the tokens, and the error tables give a line and column
 * within the row's own input.
 */
#include "src/from/expand.hpp"

#include <gtest/gtest.h>

#include <string>

#include "src/testing.hpp"

namespace quenzel::from {
namespace {

using testing::derive;
using testing::fails_with;
using testing::generates;

testing::Outcome from(std::string_view source) { return derive("From", source); }

// One generated impl: the three outer attributes, then `impl`.
std::string impl(const std::string& rest) {
  return "#[allow(deprecated)] #[allow(unreachable_code)] #[automatically_derived] impl " + rest;
}

// `From<S> for Target`, its one `from` building `body`.
std::string conversion(const std::string& generics, const std::string& source, const std::string& target,
                       const std::string& body) {
  // The where clause, if there is one, belongs at the end of `target`, as it follows the target
  // type in the impl. An empty `generics` leaves `impl` directly before the trait path.
  return impl(generics + " quenzel::core::convert::From<" + source + "> for " + target +
              " { #[inline] fn from(value: " + source + ") -> Self { " + body + " } }");
}

// `output` is a string because rows build it by joining `conversion` calls, one per impl; an empty
// one means that the derive gives no tokens.
struct Case {
  const char* input;
  std::string output;
};

// The source is one parenthesised list of the field types, and the body reads `value` for a lone
// field but `value.0`, `value.1` for more. Structs without fields convert from `()` in their own
// shape: `U`, `E {}` or `T()`. In `W` the default `= 3` of the const parameter is dropped from the
// impl, and the type is named `W<'a, T, N>`, without bounds.
TEST(From, StructsConvertFromTheirFieldTypes) {
  const Case cases[] = {
      {"struct Int(i32);", conversion("", "(i32)", "Int", "Int(value,)")},
      {"struct Point { x: i32, y: i32 }", conversion("", "(i32, i32)", "Point", "Point { x: value.0, y: value.1, }")},
      {"struct T3(u8, bool, char);", conversion("", "(u8, bool, char)", "T3", "T3(value.0, value.1, value.2,)")},
      {"struct U;", conversion("", "()", "U", "U")},
      {"struct E {}", conversion("", "()", "E", "E {}")},
      {"struct T();", conversion("", "()", "T", "T()")},
      {"struct W<'a, T: Clone, const N: usize = 3> where T: Copy { r: &'a [T; N] }",
       conversion("<'a, T: Clone, const N: usize>", "(&'a [T; N])", "W<'a, T, N> where T: Copy",
                  "W { r: value, }")},
      // Attributes on fields and on the enum itself are not read.
      {"struct F(#[from(forward)] i32);", conversion("", "(i32)", "F", "F(value,)")},
  };
  for (const Case& c : cases) EXPECT_TRUE(generates(from(c.input), c.output)) << c.input;
}

// Each field gets a parameter, a predicate and a converting call, and the numbers must agree
// across the three. `P` shows it with two: `__FromT1` converts `value.1` to `&'a str`. The new
// parameters appear after `impl` but not on the type, and a unit struct, with no field to convert,
// comes out as it does without the attribute.
TEST(From, ForwardTakesOneNewParameterPerField) {
  const Case cases[] = {
      {"#[from(forward)] struct S<T>(Vec<T>);",
       conversion("<T, __FromT0>", "(__FromT0)", "S<T> where Vec<T> : quenzel::core::convert::From<__FromT0>",
                  "S(<Vec<T> as quenzel::core::convert::From<__FromT0>>::from(value),)")},
      {"#[from(forward)] struct P<'a>(i32, &'a str) where i32: Copy;",
       conversion("<'a, __FromT0, __FromT1>", "(__FromT0, __FromT1)",
                  "P<'a> where i32: Copy, i32: quenzel::core::convert::From<__FromT0> , "
                  "&'a str: quenzel::core::convert::From<__FromT1>",
                  "P(<i32 as quenzel::core::convert::From<__FromT0>>::from(value.0), "
                  "< &'a str as quenzel::core::convert::From<__FromT1>>::from(value.1),)")},
      {"#[from(forward)] struct N { n: u8 }",
       conversion("<__FromT0>", "(__FromT0)", "N where u8: quenzel::core::convert::From<__FromT0>",
                  "N { n: <u8 as quenzel::core::convert::From<__FromT0>>::from(value), }")},
      {"#[from(forward)] struct U;", conversion("", "()", "U", "U")},
      // The new parameters follow the item's type and const parameters, the
      // new predicates its own, also after a trailing comma.
      {"#[from(forward)] struct A<T, const N: usize> where T: Copy, { a: [T; N] }",
       conversion("<T, const N: usize, __FromT0>", "(__FromT0)",
                  "A<T, N> where T: Copy, [T; N]: quenzel::core::convert::From<__FromT0>",
                  "A { a: <[T; N] as quenzel::core::convert::From<__FromT0>>::from(value), }")},
  };
  for (const Case& c : cases) EXPECT_TRUE(generates(from(c.input), c.output)) << c.input;
}

// The field's own type is not added to the list: `#[from(i16)]` on an `i32` field gives
// `From<i16>` alone, and `i32` has to be listed as well, as in the second row. For `Point`, each
// listed tuple is spread over the fields, its first type going to `x` and its second to `y`. An
// empty list gives no tokens, and a unit struct takes the listed type as source without reading
// the value.
TEST(From, TypeListsGiveOneImplPerListedType) {
  const std::string i16_into_int =
      conversion("", "i16", "Int", "Int(<i32 as quenzel::core::convert::From<i16>>::from(value),)");
  const Case cases[] = {
      {"#[from(i16)] struct Int(i32);", i16_into_int},
      {"#[from(i16, i32)] struct Int(i32);",
       i16_into_int + conversion("", "i32", "Int", "Int(<i32 as quenzel::core::convert::From<i32>>::from(value),)")},
      // Repeated lists add up in source order.
      {"#[from(i16)] #[doc = \"x\"] #[from(i32,)] struct Int(i32);",
       i16_into_int + conversion("", "i32", "Int", "Int(<i32 as quenzel::core::convert::From<i32>>::from(value),)")},
      {"#[from((i16, i16), (i32, i32))] struct Point { x: i32, y: i32 }",
       conversion("", "(i16, i16)", "Point",
                  "Point { x: <i32 as quenzel::core::convert::From<i16>>::from(value.0), "
                  "y: <i32 as quenzel::core::convert::From<i16>>::from(value.1), }") +
           conversion("", "(i32, i32)", "Point",
                      "Point { x: <i32 as quenzel::core::convert::From<i32>>::from(value.0), "
                      "y: <i32 as quenzel::core::convert::From<i32>>::from(value.1), }")},
      // A lone field converts from the listed type whole, tuple or not.
      {"#[from((i32, i32))] struct Pair((i32, i32));",
       conversion("", "(i32, i32)", "Pair",
                  "Pair(<(i32, i32) as quenzel::core::convert::From<(i32, i32)>>::from(value),)")},
      {"#[from(())] struct V(());",
       conversion("", "()", "V", "V(<() as quenzel::core::convert::From<()>>::from(value),)")},
      {"#[from(&'static str)] struct G<T>(T) where T: Default;",
       conversion("<T>", " &'static str", "G<T> where T: Default",
                  "G(<T as quenzel::core::convert::From< &'static str>>::from(value),)")},
      {"#[from(u8)] struct U;", conversion("", "u8", "U", "U")},
      {"#[from()] struct S(i32);", ""},
      // The item level has no skip: a type named `skip`, which rustc rejects.
      {"#[from(skip)] struct S(i32);",
       conversion("", "skip", "S", "S(<i32 as quenzel::core::convert::From<skip>>::from(value),)")},
      {"#[from(forward, Foo)] struct S(i32);",
       conversion("", "forward", "S", "S(<i32 as quenzel::core::convert::From<forward>>::from(value),)") +
           conversion("", "Foo", "S", "S(<i32 as quenzel::core::convert::From<Foo>>::from(value),)")},
      {"#[from(types::Legacy)] struct S(i32);",
       conversion("", "types::Legacy", "S",
                  "S(<i32 as quenzel::core::convert::From<types::Legacy>>::from(value),)")},
  };
  for (const Case& c : cases) EXPECT_TRUE(generates(from(c.input), c.output)) << c.input;
}

// Unmarked variants convert by default until a sibling is explicitly marked. So `#[from] A(i32),
// B(u16)` gives one impl, while a skip on `B` leaves `A` with its own. `N`, `V()` and `W {}` have
// no fields and so no default impl, but `#[from] Nothing` asks for one and gets `From<()>`.
TEST(From, EnumVariantsAndTheSkipRule) {
  const std::string a = conversion("", "(i32)", "E", "E::A(value,)");
  const Case cases[] = {
      {"enum E { A(i32), B { x: u16 }, N, V(), W {} }",
       a + conversion("", "(u16)", "E", "E::B { x: value, }")},
      {"enum E { #[from] A(i32), B(u16) }", a},
      {"enum E { A(i32), #[from(skip)] B(u16) }", a},
      {"enum E { A(i32), #[from(ignore)] B(u16), #[from(skip)] C }", a},
      {"enum E { #[from] Nothing, Some(i32) }", conversion("", "()", "E", "E::Nothing")},
      {"enum E { #[from(i32)] Unit, B(u16) }", conversion("", "i32", "E", "E::Unit")},
      // An empty list is a mark too, so the unmarked variants get nothing.
      {"enum E { #[from()] A(i32), B(u16) }", ""},
      {"enum E { A(i32), B(i32) }", a + conversion("", "(i32)", "E", "E::B(value,)")},
      {"enum E {}", ""},
      {"#[from(forward)] enum E { A(#[from(i8)] i32) }", a},
      {"enum E<T> { #[from(forward)] A(T), #[from(i8, i16)] B(i64), C(u8) }",
       conversion("<T, __FromT0>", "(__FromT0)", "E<T> where T: quenzel::core::convert::From<__FromT0>",
                  "E::A(<T as quenzel::core::convert::From<__FromT0>>::from(value),)") +
           conversion("<T>", "i8", "E<T>", "E::B(<i64 as quenzel::core::convert::From<i8>>::from(value),)") +
           conversion("<T>", "i16", "E<T>", "E::B(<i64 as quenzel::core::convert::From<i16>>::from(value),)")},
      // Each variant numbers its own parameters from 0.
      {"enum E { #[from(forward)] A(i32, u8), #[from(forward)] B(String) }",
       conversion("<__FromT0, __FromT1>", "(__FromT0, __FromT1)",
                  "E where i32: quenzel::core::convert::From<__FromT0> , u8: quenzel::core::convert::From<__FromT1>",
                  "E::A(<i32 as quenzel::core::convert::From<__FromT0>>::from(value.0), "
                  "<u8 as quenzel::core::convert::From<__FromT1>>::from(value.1),)") +
           conversion("<__FromT0>", "(__FromT0)", "E where String: quenzel::core::convert::From<__FromT0>",
                      "E::B(<String as quenzel::core::convert::From<__FromT0>>::from(value),)")},
      {"enum E { #[from((u8, u8))] P { hi: u16, lo: u16 } }",
       conversion("", "(u8, u8)", "E",
                  "E::P { hi: <u16 as quenzel::core::convert::From<u8>>::from(value.0), "
                  "lo: <u16 as quenzel::core::convert::From<u8>>::from(value.1), }")},
  };
  for (const Case& c : cases) EXPECT_TRUE(generates(from(c.input), c.output)) << c.input;
}

// The group after the last `ctor` identifier: the field initialisers.
const lang::Group* initialiser(const lang::TokenStream& tokens, std::string_view ctor) {
  const lang::Group* found = nullptr;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (const lang::Group* g = tokens[i].group()) {
      if (i > 0 && tokens[i - 1].is_ident(ctor)) found = g;
      // Runs after the check above, so a match further in replaces the one around it. For `Point`
      // the first match is the impl's own body in `for Point { ... }`, and the initialiser inside
      // `fn from` must win over it.
      if (const lang::Group* inner = initialiser(g->stream(), ctor)) found = inner;
    }
  }
  return found;
}

// Positions are line and column, counted from 1, in the input of `from`. Tokens taken from the
// input keep their place there, while those that come from a template have none and show as
// `call-site`.
TEST(From, InitialisersKeepTheFieldListDelimiterSpans) {
  auto named = from("struct Point { x: i32, y: i32 }");
  const lang::Group* braces = initialiser(named.tokens, "Point");
  ASSERT_NE(braces, nullptr);
  // In `struct Point {` the name starts at column 8 and the brace at 14; the closing brace of the
  // field list is the last character, at 31.
  EXPECT_EQ(named.position(braces->span_open()), "1:14");
  EXPECT_EQ(named.position(braces->span_close()), "1:31");
  EXPECT_EQ(named.position_of("Point"), "1:8");
  EXPECT_EQ(named.position_of("x"), "1:16");
  EXPECT_EQ(named.position_of("value"), "call-site");
  EXPECT_EQ(named.position_of("From"), "call-site");

  auto variant = from("enum E {\n  A(i32, u8),\n}");
  const lang::Group* parens = initialiser(variant.tokens, "A");
  ASSERT_NE(parens, nullptr);
  EXPECT_EQ(variant.position(parens->span_open()), "2:4");
  EXPECT_EQ(variant.position(parens->span_close()), "2:12");
  EXPECT_EQ(variant.position_of("A"), "2:3");
  EXPECT_EQ(variant.position_of("E"), "1:6");

  auto forward = from("#[from(forward)] struct S(Vec<u8>);");
  // The parameter is made by the derive and has no place in the input, while `Vec` belongs to the
  // field's type and keeps its span.
  EXPECT_EQ(forward.position_of("__FromT0"), "call-site");
  EXPECT_EQ(forward.position_of("Vec"), "1:27");
  EXPECT_EQ(forward.position_of("0"), "missing");  // a lone field takes no index
}

// The message depends on what is repeated: two `forward` attributes break the rule of a single
// attribute, while `forward` with a type list, in either order, mixes two kinds. Two type lists
// are no error; they add up.
TEST(From, RefusesUnionsAndRepeatedOrMixedAttributes) {
  // The `derive` attribute has a line of its own, so 2:1 shows that the error points at the
  // `union` keyword and not at the start of the input.
  EXPECT_TRUE(fails_with(from("#[derive(From)]\nunion U { a: i32 }"), "`From` cannot be derived for unions", "2:1"));
  // Merge errors point at the later attribute, from `#` to `]`.
  struct Error {
    const char* input;
    const char* message;
    const char* at;
  } errors[] = {
      {"#[from(forward)]\n#[from(forward)]\nstruct S(i32);", "only single `#[from(...)]` attribute is allowed here",
       "2:1"},
      {"#[from(forward)]\n#[from(i32)]\nstruct S(i32);", "only single kind of `#[from(...)]` attribute is allowed here",
       "2:1"},
      {"#[from(i32)]\n#[from(forward)]\nstruct S(i32);", "only single kind of `#[from(...)]` attribute is allowed here",
       "2:1"},
      {"enum E {\n  #[from]\n  #[from]\n  A(i32),\n}", "only single `#[from]` attribute is allowed here", "3:3"},
      {"enum E {\n  #[from(ignore)]\n  #[from(skip)]\n  A(i32),\n}",
       "only single `#[from(skip)]`/`#[from(ignore)]` attribute is allowed here", "3:3"},
      {"enum E {\n  #[from(skip)]\n  #[from(forward)]\n  A(i32),\n}",
       "only single kind of `#[from(...)]` attribute is allowed here", "3:3"},
      {"enum E {\n  #[from]\n  #[from(i32)]\n  A(i32),\n}",
       "only single kind of `#[from(...)]` attribute is allowed here", "3:3"},
      {"enum E {\n  #[from(forward)]\n  #[from(forward)]\n  A(i32),\n}",
       "only single `#[from(...)]` attribute is allowed here", "3:3"},
      // Every variant is read before anything is made.
      {"enum E {\n  A(i32),\n  #[from(forward)] #[from(i8)] B(i32),\n}",
       "only single kind of `#[from(...)]` attribute is allowed here", "3:20"},
  };
  for (const Error& e : errors) EXPECT_TRUE(fails_with(from(e.input), e.message, e.at)) << e.input;

  // The whole range: the `union` keyword, and the later attribute from `#` to `]`.
  auto on_union = from("union U { a: i32 }");
  // `union` takes columns 1 to 5, so the end of a range is the column after the last character.
  EXPECT_EQ(on_union.spans.describe(on_union.start), "1:1-1:6");
  auto repeated = from("#[from(forward)]\n  #[from(i8, i16)] struct S(i32);");
  EXPECT_EQ(repeated.spans.describe(repeated.start), "2:3-2:19");
}

// Several fields need a tuple of the same length. The hint keeps what was written and pads with
// `_`, one for each missing type: `(i16, i16)` for three fields becomes `(i16, i16, _)`. With too
// many types it cuts from the end.
TEST(From, ListedTypesMustMatchTheFields) {
  // The error spans the listed type: one span, its first token's joined
  // with its last's, so start and end both begin at the type.
  EXPECT_TRUE(fails_with(from("#[from(i16, i16)] struct P(i32, i32);"), "expected tuple: `(i16, _)`", "1:8"));
  EXPECT_TRUE(fails_with(from("#[from(Vec<u8>)] struct P(i32, i32);"), "expected tuple: `(Vec<u8>, _)`", "1:8"));
  EXPECT_TRUE(fails_with(from("#[from((i16, i16))] struct P { a: u8, b: u8, c: u8 }"),
                         "wrong tuple length: expected 3, found 2. Consider adding 1 more type: `(i16, i16, _)`",
                         "1:8"));
  // The first tuple fits and the second does not, so the position is that of the second, column
  // 20, and the error replaces the first tuple's impl.
  EXPECT_TRUE(fails_with(from("#[from((i32, i32), (i16, i16, i16))] struct P(i32, i32);"),
                         "wrong tuple length: expected 2, found 3. Consider removing last 1 type: `(i16, i16)`",
                         "1:20"));
  EXPECT_TRUE(fails_with(from("enum E { A(u8), #[from(u8)] B(u8, u8) }"), "expected tuple: `(u8, _)`", "1:24"));
}

// The message spells out the list to write: the given types in order, then the field types. With
// two fields each given type is repeated to fill a tuple, so `types(i16)` on `P(i32, i32)` becomes
// `(i16, i16), (i32, i32)`. A string literal is shown without its quotes, and a unit struct adds
// nothing of its own.
TEST(From, RefusesTheRetiredTypesForm) {
  struct Error {
    const char* input;
    const char* message;
    const char* at;
  } errors[] = {
      {"#[from(types(u16, \"&str\"))] struct S(i32);", "legacy syntax, remove `types` and use `u16, &str, i32` instead",
       "1:8"},
      {"#[from(types(i16))] struct P(i32, i32);",
       "legacy syntax, remove `types` and use `(i16, i16), (i32, i32)` instead", "1:8"},
      {"#[from(types(u16))] struct U;", "legacy syntax, remove `types` and use `u16` instead", "1:8"},
      {"#[from(types())] struct S(i32);", "legacy syntax, remove `types` and use `i32` instead", "1:8"},
      {"#[from(types())] struct U;", "legacy syntax, remove `types` and use `` instead", "1:8"},
      {"#[from(types(Vec<u8>, a::B, \"\"),)] struct S(i32);",
       "legacy syntax, remove `types` and use `Vec<u8>, a::B, , i32` instead", "1:8"},
      {"enum E { #[from(types(u16))] A(i32) }", "legacy syntax, remove `types` and use `u16, i32` instead", "1:17"},
      // Tokens after the group are not looked at.
      {"#[from(types(u16), i16)] struct S(i32);", "legacy syntax, remove `types` and use `u16, i32` instead", "1:8"},
      // Other literals are shown as written.
      {"#[from(types(1, true, 'c'))] struct S(i32);",
       "legacy syntax, remove `types` and use `1, true, 'c', i32` instead", "1:8"},
      {"#[from(types)] struct S(i32);", "unexpected end of input, expected parentheses", "1:13"},
      {"#[from(types(&str))] struct S(i32);", "expected identifier or literal", "1:14"},
  };
  for (const Error& e : errors) EXPECT_TRUE(fails_with(from(e.input), e.message, e.at)) << e.input;
  auto legacy = from("#[from(types(u8))] struct S(i32);");
  // The range covers the word `types` alone, five characters from column 8, and not the group
  // after it.
  EXPECT_EQ(legacy.spans.describe(legacy.start), "1:8-1:13");

  // A list that does not start with `types` is an ordinary type list.
  EXPECT_EQ(from("#[from(i32, types(u16))] struct S(i32);").kind, testing::Outcome::Kind::Tokens);
}

TEST(From, MalformedAttributesEndInOneCompileError) {
  EXPECT_TRUE(fails_with(from("enum E { #[from = \"x\"] A(i32) }"), "expected parentheses: #[from(...)]", "1:17"));
  EXPECT_TRUE(fails_with(from("#[from = \"x\"] struct S(i32);"), "expected parentheses: #[from(...)]", "1:8"));
  // A variant accepts a bare `#[from]`, a struct does not. No arguments follow that the error
  // could point at, so the position is that of `from` itself, column 3.
  EXPECT_TRUE(fails_with(from("#[from] struct S(i32);"), "expected attribute arguments in parentheses: #[from(...)]",
                         "1:3"));
  EXPECT_TRUE(fails_with(from("#[from(A B)] struct S(i32);"), "expected `,`", "1:10"));
  // These inputs pin down that an error results and that the output is well formed, but not the
  // wording or the position, so a change to either goes unnoticed here.
  for (const char* input : {
           "#[from(,)] struct S(i32);", "#[from(forward forward)] struct S(i32);", "#[from(<)] struct S(i32);",
           "#[from(types(u16)(x))] struct S(i32);", "#[from(types(a b))] struct S(i32);",
           "#[from(types(=))] struct S(i32);", "#[from(types[u16])] struct S(i32);",
           "enum E { #[from(skip)] #[from(skip, forward)] A(i32) }", "enum E { #[from(types(::))] A(i32) }",
           "enum E { #[from(i32 i32)] A(i32) }", "enum E { #[from[forward]] #[from{forward}] A(i32) }",
           "#[from(types(u16, \"\\u{0}\"))] struct S(i32);", "#[from(fn(u8) ->)] struct S(i32);",
       }) {
    auto out = from(input);
    EXPECT_EQ(out.kind, testing::Outcome::Kind::Error) << input;
    EXPECT_TRUE(out.well_formed) << input;
  }
}

}  // namespace
}  // namespace quenzel::from
