/*
 * Runs the `AsRef` and `AsMut` derives on small Rust items held as strings and compares the result
 * with impls put together by text helpers. The helpers supply the impl frame and a table row adds
 * its types and body. The tables settle which fields take part, which impl form a target type
 * gets, and how the mutable derive differs. Two further tests check the source positions of single
 * tokens and the message and place of errors.
 */
#include "src/as/expand.hpp"

#include <gtest/gtest.h>

#include <string>

#include "src/testing.hpp"

namespace quenzel::as {
namespace {

using testing::derive;
using testing::fails_with;
using testing::generates;

testing::Outcome as_ref(std::string_view source) { return derive("AsRef", source); }
testing::Outcome as_mut(std::string_view source) { return derive("AsMut", source); }

// Each expected impl opens with these three attributes in this order, so the frame helpers and the
// hand-written forward expectations all start from this string.
const std::string kAttrs = "#[allow(deprecated)] #[allow(unreachable_code)] #[automatically_derived] ";

// `impl G AsRef<RT> for Target { fn as_ref(&self) -> &RT { body } }`.
std::string ref_impl(const std::string& generics, const std::string& rt, const std::string& target,
                     const std::string& body) {
  // `target` is pasted between `for` and the opening brace, so a row with a predicate passes it
  // along there, as in `G<T> where T: ...`. `rt` fills both the trait argument and the return
  // type.
  return kAttrs + "impl " + generics + " quenzel::core::convert::AsRef< " + rt + " > for " + target +
         " { #[inline] fn as_ref(&self) -> & " + rt + " { " + body + " } }";
}
std::string mut_impl(const std::string& generics, const std::string& rt, const std::string& target,
                     const std::string& body) {
  // The receiver and the return type are mutable here, but `body` is pasted as given, so rows
  // write their own `&mut`.
  return kAttrs + "impl " + generics + " quenzel::core::convert::AsMut< " + rt + " > for " + target +
         " { #[inline] fn as_mut(&mut self) -> & mut " + rt + " { " + body + " } }";
}
// `from` is the reference type, not the bare field type: `&String` for a shared read, `&mut
// String` for a mutable one.
std::string specialized(const std::string& from, const std::string& rt, const std::string& field) {
  // Method lookup starts at the type of `&&conv` and then strips references, so rustc picks the
  // conversion by reference depth and the derive need not know the field type's traits.
  return "use quenzel::__private::ExtractRef as _; let conv = <quenzel::__private::Conv<" + from + " , " + rt +
          " > as quenzel::core::default::Default>::default(); (&&conv).__extract_ref(" + field + ")";
}

struct Case {
  const char* input;
  std::string output;
};

// With no mark, each field gets an impl; with `skip` or `ignore`, the marked fields drop out and
// the rest stay; with a plain `as_ref`, the marked fields alone take part. So for `P { a: i32, b:
// String }`, marking `b` with `#[as_ref]` or `a` with `#[as_ref(skip)]` leaves just the `String`
// impl. The `G` row also shows that the impl header keeps bounds but drops the default `= u8`.
TEST(AsRef, FieldsServeTheirOwnTypesUnlessMarked) {
  const std::string a = ref_impl("", "i32", "P", "&self.a");
  const std::string b = ref_impl("", "String", "P", "&self.b");
  const Case cases[] = {
      {"struct W(String);", ref_impl("", "String", "W", "&self.0")},
      {"struct P { a: i32, b: String }", a + b},
      {"struct T(u8, bool);", ref_impl("", "u8", "T", "&self.0") + ref_impl("", "bool", "T", "&self.1")},
      {"struct P { #[as_ref(skip)] a: i32, b: String }", b},
      {"struct P { #[as_ref(ignore)] a: i32, #[as_ref(skip)] b: String }", ""},
      {"struct P { a: i32, #[as_ref] b: String }", b},
      {"struct P { #[as_ref] a: i32, #[as_ref] b: String }", a + b},
      // The index is the field's own place, also when earlier fields take no part.
      {"struct T(u8, #[as_ref] bool);", ref_impl("", "bool", "T", "&self.1")},
      {"struct U;", ""},
      {"struct E {}", ""},
      // A marked field with an empty list takes part with no target.
      {"struct P { #[as_ref()] a: i32, b: String }", ""},
      {"struct G<'a, T: Clone = u8> where T: Copy { r: &'a T }",
       ref_impl("<'a, T: Clone>", "&'a T", "G<'a, T> where T: Copy", "&self.r")},
      // Other derives' attributes are not read.
      {"struct W(#[as_mut(skip)] #[from(forward)] String);", ref_impl("", "String", "W", "&self.0")},
  };
  for (const Case& c : cases) EXPECT_TRUE(generates(as_ref(c.input), c.output)) << c.input;
}

// A listed type equal to the field's type gives a plain reference, even when generic, as with `T`
// in `G<T>(T)`. Otherwise, if the field type or the target mentions a parameter of the item, the
// impl calls the field type's own impl and demands it in a predicate; if neither does, it goes
// through `Conv`. For `T(String)` with the list `str, String`, `str` takes the `Conv` path and
// `String` the plain one.
TEST(AsRef, ForwardAndTypeListsChooseTheImplForm) {
  // `__AsT` leaves the target open, and `?Sized` admits unsized targets such as `str`. The
  // predicate restricts it to what `Vec<i32>` converts to.
  const std::string forward =
      kAttrs +
      "impl<__AsT: ?quenzel::core::marker::Sized> quenzel::core::convert::AsRef<__AsT> for F "
      "where Vec<i32> : quenzel::core::convert::AsRef<__AsT> { #[inline] fn as_ref(&self) -> &__AsT { "
      "<Vec<i32> as quenzel::core::convert::AsRef<__AsT> >::as_ref(&self.0) } }";
  // The first two rows share one expectation, since `forward` on a one-field struct acts as if
  // placed on the field. `skip` differs: on the struct it is read as a type name, so `S` gets an
  // impl for a type called `skip`.
  const Case cases[] = {
      {"#[as_ref(forward)] struct F(Vec<i32>);", forward},
      {"struct F(#[as_ref(forward)] Vec<i32>);", forward},
      {"#[as_ref(forward)] struct G<'a, T>(&'a T) where T: Copy;",
       kAttrs +
           "impl<'a, T, __AsT: ?quenzel::core::marker::Sized> quenzel::core::convert::AsRef<__AsT> for G<'a, T> "
           "where T: Copy, &'a T: quenzel::core::convert::AsRef<__AsT> { #[inline] fn as_ref(&self) -> &__AsT { "
           "< &'a T as quenzel::core::convert::AsRef<__AsT> >::as_ref(&self.0) } }"},
      {"#[as_ref(str, String)] struct T(String);",
       ref_impl("", "str", "T", specialized("&String", "str", "&self.0")) +
           ref_impl("", "String", "T", "&self.0")},
      // Repeated lists add up; equal types compare without their spans.
      {"struct T { #[as_ref([u8],)] #[as_ref(Vec<u8>)] v: Vec<u8> }",
       ref_impl("", "[u8]", "T", specialized("&Vec<u8>", "[u8]", "&self.v")) +
           ref_impl("", "Vec<u8>", "T", "&self.v")},
      {"#[as_ref(i32)] struct G<T>(T);",
       ref_impl("<T>", "i32", "G<T> where T: quenzel::core::convert::AsRef<i32>",
                "<T as quenzel::core::convert::AsRef<i32> >::as_ref(&self.0)")},
      {"#[as_ref(T)] struct G<T>(T);", ref_impl("<T>", "T", "G<T>", "&self.0")},
      // The target mentions the item's generics.
      {"#[as_ref([T])] struct G<T>(Vec<T>);",
       ref_impl("<T>", "[T]", "G<T> where Vec<T> : quenzel::core::convert::AsRef<[T]>",
                "<Vec<T> as quenzel::core::convert::AsRef<[T]> >::as_ref(&self.0)")},
      {"#[as_ref(Vec<T>)] struct G<T>(Box<str>);",
       ref_impl("<T>", "Vec<T>", "G<T> where Box<str> : quenzel::core::convert::AsRef<Vec<T> >",
                "<Box<str> as quenzel::core::convert::AsRef<Vec<T> > >::as_ref(&self.0)")},
      // A lifetime parameter counts as generic too.
      {"#[as_ref(str)] struct R<'a>(&'a str);",
       ref_impl("<'a>", "str", "R<'a> where &'a str: quenzel::core::convert::AsRef<str>",
                "< &'a str as quenzel::core::convert::AsRef<str> >::as_ref(&self.0)")},
      {"#[as_ref()] struct S(i32);", ""},
      {"#[as_ref(skip)] struct S(i32);", ref_impl("", "skip", "S", specialized("&i32", "skip", "&self.0"))},
      {"struct N { #[as_ref(str)] name: String, #[as_ref] id: u32, other: u8 }",
       ref_impl("", "str", "N", specialized("&String", "str", "&self.name")) +
           ref_impl("", "u32", "N", "&self.id")},
  };
  for (const Case& c : cases) EXPECT_TRUE(generates(as_ref(c.input), c.output)) << c.input;
}

// In the last row `#[as_ref]` on `b` belongs to the other derive and is no mark here; `b` takes
// part because `a` alone is ignored.
TEST(AsMut, TakesMutableReferences) {
  const Case cases[] = {
      {"struct W(String);", mut_impl("", "String", "W", "&mut self.0")},
      {"#[as_mut(str, String)] struct T { s: String }",
       mut_impl("", "str", "T", specialized("&mut String", "str", "&mut self.s")) +
           mut_impl("", "String", "T", "&mut self.s")},
      {"#[as_mut(forward)] struct F(Vec<i32>);",
       kAttrs +
           "impl<__AsT: ?quenzel::core::marker::Sized> quenzel::core::convert::AsMut<__AsT> for F "
           "where Vec<i32> : quenzel::core::convert::AsMut<__AsT> { #[inline] fn as_mut(&mut self) -> &mut __AsT { "
           "<Vec<i32> as quenzel::core::convert::AsMut<__AsT> >::as_mut(&mut self.0) } }"},
      {"struct P { #[as_mut(ignore)] a: i32, #[as_ref] b: u8 }", mut_impl("", "u8", "P", "&mut self.b")},
  };
  for (const Case& c : cases) EXPECT_TRUE(generates(as_mut(c.input), c.output)) << c.input;
}

// Tokens copied from the input point back to it, so rustc can report a type error at the user's
// own code; names written by the expansion sit at the call site.
TEST(AsRef, TokensKeepTheirSpans) {
  // The lifetime `'a` forces the form with a predicate, which is what makes the field type appear
  // in the output as the second `str`.
  auto out = as_ref("#[as_ref(str)]\nstruct Name<'a> {\n  text: &'a str,\n}");
  EXPECT_EQ(out.position_of("Name"), "2:8");
  EXPECT_EQ(out.position_of("text"), "3:3");
  EXPECT_EQ(out.position_of("str"), "1:10");      // the listed type
  EXPECT_EQ(out.position_of("str", 1), "3:13");  // the field type, in the predicate
  EXPECT_EQ(out.position_of("AsRef"), "call-site");
  EXPECT_EQ(out.position_of("as_ref"), "call-site");
  auto indexed = as_mut("#[as_mut(forward)] struct F(Vec<u8>);");
  EXPECT_EQ(indexed.position_of("0"), "call-site");
  EXPECT_EQ(indexed.position_of("__AsT"), "call-site");
  EXPECT_EQ(indexed.position_of("mut"), "call-site");
  EXPECT_EQ(indexed.position_of("Vec"), "1:29");
}

// The rows pin the order of the checks too: mixing `forward` and `i32` on `S(i32, u8)` is reported
// as mixed kinds, not as a wrong field count. Positions follow the culprit: `2:9` is the opening
// parenthesis of `S(i32, i32)`, while a struct without fields is reported at its first token,
// `2:1`.
TEST(AsRef, Errors) {
  struct Error {
    testing::Outcome out;
    const char* message;
    const char* start;
    const char* end;
  } errors[] = {
      {as_ref("enum E { A(i32) }"), "`AsRef` cannot be derived for enums", "1:1", ""},
      {as_mut("pub enum E {}"), "`AsMut` cannot be derived for enums", "1:5", ""},
      {as_ref("union U { a: i32 }"), "`AsRef` cannot be derived for unions", "1:1", ""},
      {as_mut("#[as_mut(forward)]\nstruct S(i32, i32);"),
       "`#[as_mut(...)]` attribute can only be placed on structs with exactly one field", "2:9", ""},
      {as_ref("#[as_ref(forward)]\nstruct S { a: i32, b: i32 }"),
       "`#[as_ref(...)]` attribute can only be placed on structs with exactly one field", "2:10", ""},
      {as_ref("#[as_ref(forward)]\nstruct S;"),
       "`#[as_ref(...)]` attribute can only be placed on structs with exactly one field", "2:1", ""},
      {as_ref("#[as_ref(i32)]\nstruct S();"),
       "`#[as_ref(...)]` attribute can only be placed on structs with exactly one field", "2:1", ""},
      {as_ref("#[as_ref(forward)]\nstruct S(#[as_ref] pub i32);"),
       "`#[as_ref(...)]` cannot be placed on both struct and its field", "2:10", ""},
      {as_ref("#[as_ref(forward)]\nstruct S(#[as_ref(skip)] i32);"),
       "`#[as_ref(...)]` cannot be placed on both struct and its field", "2:10", ""},
      {as_ref("struct P {\n  #[as_ref(ignore)] a: i32,\n  #[as_ref] b: String,\n}"),
       "`#[as_ref(ignore)]` cannot be used in the same struct with other `#[as_ref(...)]` attributes", "2:3", ""},
      {as_mut("struct P(#[as_mut] u8, #[as_mut(skip)] u8, #[as_mut(ignore)] u8);"),
       "`#[as_mut(skip)]` cannot be used in the same struct with other `#[as_mut(...)]` attributes", "1:24", ""},
      // Framework errors: repeats point at the later attribute; every field is
      // read before the skip conflict is looked for.
      {as_ref("#[as_ref(forward)]\n#[as_ref(forward)]\nstruct S(i32);"),
       "only single `#[as_ref(...)]` attribute is allowed here", "2:1", ""},
      {as_ref("#[as_ref(forward)]\n#[as_ref(i32)]\nstruct S(i32, u8);"),
       "only single kind of `#[as_ref(...)]` attribute is allowed here", "2:1", ""},
      {as_ref("struct P(#[as_ref(skip)] u8,\n #[as_ref] #[as_ref] u8);"),
       "only single `#[as_ref]` attribute is allowed here", "2:12", ""},
      {as_ref("#[as_ref(forward)]\nstruct S(#[as_ref(ignore)] #[as_ref(skip)] i32);"),
       "only single `#[as_ref(skip)]`/`#[as_ref(ignore)]` attribute is allowed here", "2:28", ""},
      {as_ref("#[as_ref]\nstruct S(i32);"), "expected attribute arguments in parentheses: #[as_ref(...)]", "1:3", ""},
      {as_ref("struct S(#[as_ref(A B)] i32);"), "expected `,`", "1:21", ""},
  };
  for (const Error& e : errors) EXPECT_TRUE(fails_with(e.out, e.message, e.start, e.end)) << e.message;
}

}  // namespace
}  // namespace quenzel::as
