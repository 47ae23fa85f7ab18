/*
 * Feeds small Rust items to the `Into` derive and checks either the whole generated code or the
 * error message with its position. `conversion` spells out one expected impl and `conv` one
 * element of its body, so the expectation of a row is a chain of impls in the order the derive
 * must emit them. The first three tests cover which impls appear and in what order, the next one
 * where their tokens point, and the last two the refusals, including the hint for the retired
 * `types(...)` form. Each test is a table of inputs plus a few single checks.
 */
#include "src/into/expand.hpp"

#include <gtest/gtest.h>

#include <string>

#include "src/testing.hpp"

namespace quenzel::into {
namespace {

using testing::derive;
using testing::fails_with;
using testing::generates;

testing::Outcome into(std::string_view source) { return derive("Into", source); }

// `From<source> for (targets) where`, its one `from` returning `(body)`.
std::string conversion(const std::string& generics, const std::string& source, const std::string& targets,
                       const std::string& body, const std::string& where = "") {
  // `source` goes in twice, as the argument of `From` and as the type of `value`, so the two
  // cannot drift apart. The parentheses around `targets` and `body` are fixed: with no fields they
  // give the unit type and `()`, with one field `(i32)`, which Rust reads as plain `i32` and not
  // as a one-element tuple.
  return "#[allow(clippy::unused_unit)] #[allow(deprecated)] #[automatically_derived] impl " + generics +
         " quenzel::core::convert::From< " + source + " > for (" + targets + ") " + where +
         " { #[inline] fn from(value: " + source + ") -> Self { (" + body + ") } }";
}

// One element of a body: `<R ty as From<_>>::from(R value.member)`.
std::string conv(const std::string& ty, const std::string& member, const std::string& ref = "") {
  // The marker is used both on the type and on the value: conv("u8", "1", "& mut") gives `< & mut
  // u8 as ...From<_>>::from(& mut value.1)`. It carries no lifetime, although the target list of
  // the same impl names `'__quenzel_into`. The `_` leaves the source type to inference, which is
  // how a field of type `i32` can be turned into a listed `i64`.
  return "< " + ref + " " + ty + " as quenzel::core::convert::From<_>>::from(" + ref + " value." + member + ")";
}

// An empty `output` is a real expectation: the derive succeeds and generates nothing.
struct Case {
  const char* input;
  std::string output;
};

// Without an attribute the struct gets one owned conversion over its fields, less the skipped
// ones. With no field left, the conversion is still generated and yields `()`.
TEST(Into, StructsConvertIntoTheTupleOfTheirFieldTypes) {
  // A skipped field leaves a gap in the members but not in the tuple: in `S(i32, skipped u16,
  // f64)` the targets are `i32, f64` while the members are 0 and 2, the positions in the whole
  // struct. The default `= 3` of a const parameter must go, since Rust allows no defaults on impl
  // generics. `#[into()]` differs from `#[into]`: its empty list asks for no conversion at all.
  const Case cases[] = {
      {"struct Int(i32);", conversion("", "Int", "i32", conv("i32", "0"))},
      {"struct P { x: i32, y: u8 }", conversion("", "P", "i32, u8", conv("i32", "x") + ", " + conv("u8", "y"))},
      {"struct U;", conversion("", "U", "", "")},
      {"struct E {}", conversion("", "E", "", "")},
      {"struct S(#[into(skip)] i32, #[into(ignore)] u8);", conversion("", "S", "", "")},
      {"struct S { a: i32, #[into(skip)] b: u16, c: f64 }",
       conversion("", "S", "i32, f64", conv("i32", "a") + ", " + conv("f64", "c"))},
      {"struct S(i32, #[into(skip)] u16, f64);",
       conversion("", "S", "i32, f64", conv("i32", "0") + ", " + conv("f64", "2"))},
      {"struct W<'a, T: Clone, const N: usize = 3> where T: Copy { r: &'a [T; N] }",
       conversion("<'a, T: Clone, const N: usize>", "W<'a, T, N>", "&'a [T; N]", conv("&'a [T; N]", "r"),
                  "where T: Copy")},
      // `Self` names the struct itself.
      {"struct L<T> { t: T, next: Option<Box<Self>> }",
       conversion("<T>", "L<T>", "T, Option<Box<L<T> >>",
                  conv("T", "t") + ", " + conv("Option<Box<L<T> >>", "next"))},
      {"#[into] struct Int(i32);", conversion("", "Int", "i32", conv("i32", "0"))},
      {"#[into(owned)] struct Int(i32);", conversion("", "Int", "i32", conv("i32", "0"))},
      {"#[into()] struct Int(i32);", ""},
  };
  // EXPECT and not ASSERT, so one failing row does not hide the rows after it; the input names the
  // row.
  for (const Case& c : cases) EXPECT_TRUE(generates(into(c.input), c.output)) << c.input;
}

// Covers the argument list of the struct's attribute: which kinds it names, which target types it
// lists, and how many impls come out.
TEST(Into, KindsAndTypeLists) {
  const std::string owned = conversion("", "S", "i32, u8", conv("i32", "0") + ", " + conv("u8", "1"));
  // A reference conversion adds its own lifetime parameter and uses it on the source and on each
  // target, tying the borrowed fields to the borrow of the struct.
  const std::string by_ref = conversion("<'__quenzel_into>", "&'__quenzel_into S",
                                        "&'__quenzel_into i32, &'__quenzel_into u8",
                                        conv("i32", "0", "&") + ", " + conv("u8", "1", "&"));
  const std::string by_mut = conversion("<'__quenzel_into>", "&'__quenzel_into mut S",
                                        "&'__quenzel_into mut i32, &'__quenzel_into mut u8",
                                        conv("i32", "0", "& mut") + ", " + conv("u8", "1", "& mut"));
  // The field stays `i32`; only the target changes, so the body calls `i64`'s own `From`.
  const std::string into_i64 = conversion("", "Int", "i64", conv("i64", "0"));
  // The added lifetime goes after the struct's lifetimes and before its type parameters, as in
  // `<'a, '__quenzel_into, T>`, because Rust wants lifetimes first. In `owned(i64,), owned` the
  // bare `owned` stands for the field types, and that impl comes out before the one for the listed
  // `i64`, whatever the order in the attribute.
  const Case cases[] = {
      {"#[into(owned, ref, ref_mut)] struct S(i32, u8);", owned + by_ref + by_mut},
      // Kinds come out in a fixed order, and a comma after a kind is optional.
      {"#[into(ref_mut ref)] struct S(i32, u8);", by_ref + by_mut},
      {"#[into(ref)] #[into(owned)] struct S(i32, u8);", owned + by_ref},
      {"#[into(ref)] struct S<'a, T>(&'a T, u16);",
       conversion("<'a, '__quenzel_into, T>", "&'__quenzel_into S<'a, T>", "&'__quenzel_into &'a T, &'__quenzel_into u16",
                  conv("&'a T", "0", "&") + ", " + conv("u16", "1", "&"))},
      // Bare types are owned conversions; each listed type is one impl.
      {"#[into(i64, i128)] struct Int(i32);", into_i64 + conversion("", "Int", "i128", conv("i128", "0"))},
      {"#[into(owned(i64,), owned)] struct Int(i32);", conversion("", "Int", "i32", conv("i32", "0")) + into_i64},
      {"#[into(i64)] #[into(ref(&'static i32))] struct Int(i32);",
       into_i64 + conversion("<'__quenzel_into>", "&'__quenzel_into Int", "&'__quenzel_into &'static i32",
                             conv("&'static i32", "0", "&"))},
      {"#[into(owned((i64, u16)))] struct S(i32, u8);",
       conversion("", "S", "i64, u16", conv("i64", "0") + ", " + conv("u16", "1"))},
      // A one-element tuple is its element; a lone field takes a longer tuple whole.
      {"#[into((i64,))] struct Int(i32);", into_i64},
      {"#[into((i64, i64))] struct Int(i32);", conversion("", "Int", "(i64, i64)", conv("(i64, i64)", "0"))},
      {"#[into(owned())] struct Int(i32);", ""},
      {"#[into(ref(u8))] struct U;", conversion("<'__quenzel_into>", "&'__quenzel_into U", "&'__quenzel_into u8", "")},
  };
  for (const Case& c : cases) EXPECT_TRUE(generates(into(c.input), c.output)) << c.input;
}

// Checks how attributes on fields and on the struct combine: each converted field gives impls of
// its own, and the struct-level impls follow.
TEST(Into, FieldConversionsComeBeforeTheWholeStruct) {
  // `a` converts the struct into the type of its field `a` alone, `whole` into the tuple of both
  // fields.
  const std::string a = conversion("", "S", "i32", conv("i32", "a"));
  const std::string whole = conversion("", "S", "i32, u8", conv("i32", "a") + ", " + conv("u8", "b"));
  // A conversion attribute on a field switches off the implicit struct-level impl, even the empty
  // `#[into()]`, which then leaves no output; an explicit `#[into]` on the struct brings it back.
  // Field before struct outranks the order of kinds: the `ref` impl of a field precedes the
  // `owned` impl of the struct. Repeated `#[into]` on one field merge into a single impl, whereas
  // the same repeat on a struct is refused.
  const Case cases[] = {
      // A field's own conversion replaces the implicit whole-struct one.
      {"struct S { #[into] a: i32, b: u8 }", a},
      {"struct S { #[into()] a: i32, b: u8 }", ""},
      {"#[into] struct S { #[into] a: i32, b: u8 }", a + whole},
      {"#[into(owned)] struct S { b: u8, #[into(ref)] a: i32 }",
       conversion("<'__quenzel_into>", "&'__quenzel_into S", "&'__quenzel_into i32", conv("i32", "a", "&")) +
           conversion("", "S", "u8, i32", conv("u8", "b") + ", " + conv("i32", "a"))},
      // Skipped from the whole struct, still converted on its own.
      {"#[into] struct S { #[into(skip)] #[into(i64)] a: i32, b: u8 }",
       conversion("", "S", "i64", conv("i64", "a")) + conversion("", "S", "u8", conv("u8", "b"))},
      {"struct S(u8, #[into(i64)] #[into] i32);",
       conversion("", "S", "i32", conv("i32", "1")) + conversion("", "S", "i64", conv("i64", "1"))},
      {"struct S(#[into] #[into] i32);", conversion("", "S", "i32", conv("i32", "0"))},
      // A field's own tuple target is taken whole.
      {"struct S(u8, #[into((u8, u8))] i32);", conversion("", "S", "(u8, u8)", conv("(u8, u8)", "1"))},
  };
  for (const Case& c : cases) EXPECT_TRUE(generates(into(c.input), c.output)) << c.input;
}

// Positions are line:column, both counted from 1. Names and types copied from the input keep their
// place, so that a compiler message about them points into the user's source; tokens that the
// derive adds itself resolve to the call site.
TEST(Into, InputTokensKeepTheirSpans) {
  auto out = into("struct Point {\n  x: i32,\n  y: Vec<u8>,\n}");
  EXPECT_EQ(out.position_of("Point"), "1:8");
  EXPECT_EQ(out.position_of("x"), "2:3");
  EXPECT_EQ(out.position_of("Vec"), "3:6");
  EXPECT_EQ(out.position_of("value"), "call-site");
  EXPECT_EQ(out.position_of("From"), "call-site");
  EXPECT_EQ(out.position_of("("), "call-site");

  // A type listed in the attribute points into the attribute, not at the field it is built from.
  auto listed = into("#[into(ref(i64))]\nstruct Int(i32);");
  EXPECT_EQ(listed.position_of("i64"), "1:12");
  EXPECT_EQ(listed.position_of("__quenzel_into"), "call-site");
  // The member number of a tuple field is not written in the source, so it has no place of its
  // own, unlike the named `x` above.
  EXPECT_EQ(listed.position_of("0"), "call-site");
}

// The rows below give only a start and leave `end` empty; the one full range under test is checked
// separately, through `describe`.
struct Error {
  const char* input;
  const char* message;
  const char* start;
  const char* end = "";
};

// Covers refusals of the item's kind, of malformed or mixed arguments, of repeated attributes, and
// of type lists that do not fit the number of fields.
TEST(Into, RefusesEnumsUnionsAndMalformedAttributes) {
  // Bare types are shorthand for owned conversions, so they may not stand beside the kind words.
  // The message repeats the offending type three times, here `i32`.
  const char* mixing =
      "mixing regular types with wrapped into `owned`/`ref`/`ref_mut` is not allowed, try wrapping this type into "
      "`owned(i32), ref(i32), ref_mut(i32)`";
  // The mixing error points at the bare type, not at the kind, whichever comes first: column 8 for
  // `i32, owned` and column 17 for `owned(), i32`. In `owned::Foo` the word `owned` is taken as a
  // kind and `::Foo` is left over as the type. `skip` followed by a comma is no longer a skip
  // marker and is treated as a type too. Hints on tuple length fill up with `_`: two types for
  // three fields give `(u32, f64, _)`.
  const Error errors[] = {
      {"#[into(nonsense)]\nenum E { A(i32) }", "`Into` cannot be derived for enums", "2:1"},
      {"union U { a: i32 }", "`Into` cannot be derived for unions", "1:1"},
      {"#[into(i32, owned)] struct S(u8);", mixing, "1:8"},
      {"#[into(owned(), i32)] struct S(u8);", mixing, "1:17"},
      {"#[into(owned i32)] struct S(u8);", mixing, "1:14"},
      {"#[into(owned::Foo)] struct S(u8);",
       "mixing regular types with wrapped into `owned`/`ref`/`ref_mut` is not allowed, try wrapping this type into "
       "`owned(::Foo), ref(::Foo), ref_mut(::Foo)`",
       "1:13"},
      {"struct S(#[into(skip, owned)] u8);",
       "mixing regular types with wrapped into `owned`/`ref`/`ref_mut` is not allowed, try wrapping this type into "
       "`owned(skip), ref(skip), ref_mut(skip)`",
       "1:17"},
      {"#[into(i32 u8)] struct S(u8);", "expected `,`", "1:12"},
      {"#[into(owned(i32 u8))] struct S(u8);", "expected `,`", "1:18"},
      {"#[into(=)] struct S(u8);",
       "expected one of: parentheses, square brackets, `!`, `_`, `*`, `&`, `fn`, `unsafe`, `extern`, `impl`, `dyn`, "
       "`<`, `::`, identifier, lifetime, `?`",
       "1:8"},
      {"#[into = \"x\"] struct S(u8);", "expected parentheses: #[into(...)]", "1:8"},
      // Repeats: reported at the later attribute, from `#` to `]`.
      {"#[into]\n#[into]\nstruct S(u8);", "only single `#[into]` attribute is allowed here", "2:1"},
      {"#[into]\n#[into(ref)]\nstruct S(u8);", "only single kind of `#[into(...)]` attribute is allowed here", "2:1"},
      {"#[into(ref)]\n#[into]\nstruct S(u8);", "only single kind of `#[into(...)]` attribute is allowed here", "2:1"},
      {"struct S(\n  #[into(skip)]\n  #[into(ignore)]\n  u8,\n);",
       "only single `#[into(skip)]`/`#[into(ignore)]` attribute is allowed here", "3:3"},
      // Listed types against the fields, at the listed type.
      {"#[into(i64)] struct S(i32, i32);", "expected tuple: `(i64, _)`", "1:8"},
      {"#[into(owned((u32, f64)))] struct S(u8, u8, u8);",
       "wrong tuple length: expected 3, found 2. Consider adding 1 more type: `(u32, f64, _)`", "1:14"},
      // The struct's attribute is read first, then the fields' in order.
      {"#[into(i32 u8)] struct S(#[into(=)] u8);", "expected `,`", "1:12"},
      {"struct S(#[into(ref)] u8, #[into(skip)] #[into(skip)] u8, #[into(=)] u8);",
       "only single `#[into(skip)]`/`#[into(ignore)]` attribute is allowed here", "1:41"},
  };
  for (const Error& e : errors) EXPECT_TRUE(fails_with(into(e.input), e.message, e.start, e.end)) << e.input;

  // The mixing error covers the whole type.
  auto mixed = into("#[into(owned::Foo)] struct S(u8);");
  // `::Foo` fills columns 13 to 17, so the end of the range is exclusive.
  EXPECT_EQ(mixed.spans.describe(mixed.start), "1:13-1:18");
}

// The error has to spell out an attribute that the user can paste, so these rows pin the full text
// of each suggestion.
TEST(Into, RefusesTheRetiredTypesForm) {
  // The error sits on the first argument, wherever `types` stands: column 8 on a struct, column 21
  // for the field attribute here. Each old type is repeated once per field and the field types
  // follow as the last target, so `types(i32)` under `owned` with fields `u16, u32` becomes `(i32,
  // i32), (u16, u32)`. On a field only that field counts, hence `ref(i32, u16)` without the `u8`.
  const Error errors[] = {
      {"#[into(types(i32, \"f64\"))] struct S(u16, u32);", "legacy syntax, remove `types` and use `i32, f64` instead",
       "1:8"},
      {"#[into(types(i32))] struct S(u16);", "legacy syntax, remove `types` and use `i32` instead", "1:8"},
      {"#[into(owned(types(i32)), ref)] struct S(u16, u32);",
       "legacy syntax, use `owned((i32, i32), (u16, u32)), ref` instead", "1:8"},
      {"#[into(types(i32), ref_mut)] struct S(u16, u32);",
       "legacy syntax, use `ref_mut((i32, i32), (u16, u32))` instead", "1:8"},
      {"struct S(u8, #[into(ref(types(i32)))] u16);", "legacy syntax, use `ref(i32, u16)` instead", "1:21"},
      {"#[into(owned(i32, types(f64)))] struct S(u16);", "legacy syntax, use `owned(f64, u16)` instead", "1:8"},
      {"#[into(types(\"&str\"))] struct S(u16);", "legacy syntax, remove `types` and use `&str` instead", "1:8"},
      {"#[into(owned(types(i32)))] struct U;", "legacy syntax, use `owned(i32)` instead", "1:8"},
      // The struct's fields count, skipped ones too.
      {"#[into(ref(types(a::B)))] struct S(u8, #[into(skip)] String);",
       "legacy syntax, use `ref((a::B, a::B), (u8, String))` instead", "1:8"},
      // `types()` collects nothing, so `ref` is not named.
      {"#[into(types(i32), owned, ref(types()))] struct S(u8);", "legacy syntax, use `owned(i32, u8)` instead", "1:8"},
  };
  for (const Error& e : errors) EXPECT_TRUE(fails_with(into(e.input), e.message, e.start, e.end)) << e.input;

  // Not the retired form: the grammar reads `types(...)` as a type with
  // parenthesised arguments, which rustc then refuses.
  EXPECT_TRUE(generates(into("#[into(owned(types(i32), f64))] struct S(u16);"),
                        conversion("", "S", "types(i32)", conv("types(i32)", "0")) +
                            conversion("", "S", "f64", conv("f64", "0"))));
  // With nothing inside `types()` there is nothing to suggest, so it passes as an ordinary type.
  EXPECT_TRUE(generates(into("#[into(types())] struct S(u16);"), conversion("", "S", "types()", conv("types()", "0"))));
  // `&str` without quotes does not fit the retired grammar, so the check steps aside and the
  // normal type parser accepts it.
  EXPECT_TRUE(generates(into("#[into(types(&str))] struct S(u16);"),
                        conversion("", "S", "types(&str)", conv("types(&str)", "0"))));
  // A number is neither a path nor a string, so the retired form does not match; the error comes
  // from the type parser, at the `1`.
  EXPECT_TRUE(fails_with(into("#[into(types(1))] struct S(u16);"),
                         "expected one of: parentheses, square brackets, `!`, `_`, `*`, `&`, `fn`, `unsafe`, `extern`, "
                         "`impl`, `dyn`, `<`, `::`, identifier, lifetime, `?`",
                         "1:14"));
}

}  // namespace
}  // namespace quenzel::into
