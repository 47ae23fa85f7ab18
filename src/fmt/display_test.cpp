/*
 * Checks the formatting derives from source text to generated impl. Each test runs derive on a
 * small item and compares the outcome either with a full expected impl, through generates, or with
 * a message and source range, through error_at. The helpers impl, plain and arm supply the fixed
 * text around a body, so a row spells out only what differs. Changing the generated header means
 * changing impl, while changing a body means changing the rows.
 */
#include "src/fmt/display.hpp"

#include <gtest/gtest.h>

#include <string>

#include "src/testing.hpp"

namespace quenzel::fmt::display {
namespace {

using testing::derive;
using testing::generates;

// The whole impl of `trait` for `target` with `body` as the fn body.
std::string impl(const std::string& trait, const std::string& header, const std::string& body) {
  // The header holds the generics before the bar and the target after it, with any where clause in
  // the second half: `<T>|S<T> where T: Copy` gives `impl <T> quenzel::core::fmt::Display for S<T>
  // where T: Copy`. The bar is required: without one, find returns npos, npos + 1 wraps to 0, and
  // the whole header would be placed on both sides of the trait.
  return "#[allow(deprecated)] #[allow(unreachable_code)] #[automatically_derived] impl " +
         std::string(header.rfind('<', 0) == 0 ? "" : " ") + header.substr(0, header.find('|')) +
         " quenzel::core::fmt::" + trait + " for " + header.substr(header.find('|') + 1) +
         " { fn fmt(&self, __quenzel_f: &mut quenzel::core::fmt::Formatter<'_>) -> quenzel::core::fmt::Result { " +
         body + " } }";
}
// `impl` for an item without generics.
std::string plain(const std::string& trait, const std::string& target, const std::string& body) {
  // The leading bar leaves the generics half empty, so `Unit` is passed on as `|Unit`. Targets
  // with a raw name such as `r#Type` go through unchanged.
  return impl(trait, "|" + target, body);
}

// One row of the tables that expect success. The output is a std::string because the helpers build
// it at run time, whereas the trait and the input are literals.
struct Case {
  const char* trait;
  const char* input;
  std::string output;
};

// Covers items with a single body: a unit struct writes its name, a lone field delegates to the
// derived trait, and an explicit format becomes either a delegation or a `write!`. Each struct
// field gets a `let` in front of the body, whether or not the format uses it. The unions at the
// end show the opposite: no `let`, and the format copied without an added comma.
TEST(Display, StructBodies) {
  // The rows for `{_0:o}` and `{_0:02b}` mark the border between the two forms: the first is a
  // bare placeholder and calls `Octal::fmt`, the second has a width and needs `write!`. In the
  // Pointer row, `{field:p}` names the field and so gets `field = *field`, while `{:p}` takes the
  // written `*field` and needs nothing more.
  const Case cases[] = {
      {"Display", "struct Unit;", plain("Display", "Unit", "__quenzel_f.write_str(\"Unit\")")},
      {"Display", "struct UnitStruct {}", plain("Display", "UnitStruct", "__quenzel_f.write_str(\"UnitStruct\")")},
      {"Display", "#[display(rename_all = \"snake_case\")] struct MyUnit;",
       plain("Display", "MyUnit", "__quenzel_f.write_str(\"my_unit\")")},
      {"Display", "struct MyInt(i32);",
       plain("Display", "MyInt", "let _0 = &self.0; quenzel::core::fmt::Display::fmt(_0, __quenzel_f)")},
      {"Octal", "struct N(i32);", plain("Octal", "N", "let _0 = &self.0; quenzel::core::fmt::Octal::fmt(_0, __quenzel_f)")},
      {"Display", "struct N { inner: i32 }",
       plain("Display", "N", "let inner = &self.inner; quenzel::core::fmt::Display::fmt(inner, __quenzel_f)")},
      {"Display", "#[display(\"({x}, {y})\")] struct Point2D { x: i32, y: i32 }",
       plain("Display", "Point2D",
             "let x = &self.x; let y = &self.y; quenzel::core::write!(__quenzel_f, \"({x}, {y})\",)")},
      {"Display", "#[display(\"{_0:o}\")] struct O(i32);",
       plain("Display", "O", "let _0 = &self.0; quenzel::core::fmt::Octal::fmt(_0, __quenzel_f)")},
      {"Display", "#[display(\"{_0:02b}\")] struct O(i32);",
       plain("Display", "O", "let _0 = &self.0; quenzel::core::write!(__quenzel_f, \"{_0:02b}\",)")},
      // A format that ends in its own comma gets none added.
      {"Display", "#[display(\"{}-{}\", _0, _1,)] struct P(i32, i32);",
       plain("Display", "P", "let _0 = &self.0; let _1 = &self.1; quenzel::core::write!(__quenzel_f, \"{}-{}\", _0, _1,)")},
      {"Display", "#[display(\"x\",)] struct X;", plain("Display", "X", "quenzel::core::write!(__quenzel_f, \"x\",)")},
      {"Display", "#[display(\"{}\", a.len())] struct S { a: String }",
       plain("Display", "S", "let a = &self.a; quenzel::core::fmt::Display::fmt(&(a.len()), __quenzel_f)")},
      {"Pointer", "#[pointer(\"{field:p} {:p}\", *field)] struct S { field: *const u8 }",
       plain("Pointer", "S",
             "let field = &self.field; quenzel::core::write!(__quenzel_f, \"{field:p} {:p}\", *field, field = *field)")},
      // A bare pointer placeholder delegates; with more around it, the field is dereferenced.
      {"Display", "#[display(\"{_0:p}\")] struct S(*const u8);",
       plain("Display", "S", "let _0 = &self.0; quenzel::core::fmt::Pointer::fmt(_0, __quenzel_f)")},
      {"Display", "#[display(\"{_0:p}!\",)] struct S(*const u8);",
       plain("Display", "S", "let _0 = &self.0; quenzel::core::write!(__quenzel_f, \"{_0:p}!\", _0 = *_0)")},
      {"Display", "struct r#Type;", plain("Display", "r#Type", "__quenzel_f.write_str(\"Type\")")},
      // Attributes on fields are not read.
      {"Display", "struct W(#[display(\"nope\")] #[display(what)] u8);",
       plain("Display", "W", "let _0 = &self.0; quenzel::core::fmt::Display::fmt(_0, __quenzel_f)")},
      {"Display", "#[display(\"Hello there!\")] union U { i: u32 }",
       plain("Display", "U", "quenzel::core::write!(__quenzel_f, \"Hello there!\")")},
      {"UpperHex", "#[upper_hex(\"{}\", 1)] #[upper_hex(rename_all = \"lowercase\")] union U { i: u32 }",
       plain("UpperHex", "U", "quenzel::core::write!(__quenzel_f, \"{}\", 1)")},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the streamed input tells which row
  // failed.
  for (const Case& c : cases) EXPECT_TRUE(generates(derive(c.trait, c.input), c.output)) << c.input;
}

// The braces and the trailing comma match the template used for each variant, so arms can be
// joined by plain concatenation.
std::string arm(const std::string& pattern, const std::string& body) { return pattern + " => { " + body + " },"; }

// Follows the shared format through its three roles. With `_variant` among other text it wraps
// each variant's output in a `match`; without `_variant` it stands in for variants that have no
// format of their own; and as a lone `{_variant}` in a Display derive it disappears. The same lone
// placeholder in a LowerHex derive stays, because it asks for Display and not for LowerHex. Rows
// without a shared format show the pattern for each kind of variant and the inheritance of
// `rename_all`.
TEST(Display, EnumBodiesAndTheSharedFormat) {
  // The wrapper as it appears inside each arm. The source has no comma after the last argument;
  // the one before the closing parenthesis is added during generation.
  const std::string shared = "quenzel::core::write!(__quenzel_f, \"Variant: {_variant} & {}\", _variant,)";
  // Left open on purpose: each row adds the format arguments and the closing parenthesis. The unit
  // variant `U` does not use it, since its name is matched as a plain string literal.
  const std::string wrapped = "match &quenzel::core::format_args!(";
  // In the casing row the enum asks for kebab-case, so `VariantOne` prints `variant-one`, while
  // `VariantTwo` has its own UPPERCASE and prints `VARIANTTWO` without a separator. `r#Type` keeps
  // its prefix in the pattern but prints `type`. In the `{ptr:p}` row the extra argument `ptr =
  // *ptr` goes to the inner format only, as the outer one has no pointer placeholder.
  const Case cases[] = {
      {"Display", "enum Never {}", plain("Display", "Never", "match *self {}")},
      {"Display", "enum E { A, B(i32), C { x: u8 }, D {}, F(), G = 3 }",
       plain("Display", "E",
             "match self { " + arm("Self::A", "__quenzel_f.write_str(\"A\")") +
                 arm("Self::B(_0)", "quenzel::core::fmt::Display::fmt(_0, __quenzel_f)") +
                 arm("Self::C { x }", "quenzel::core::fmt::Display::fmt(x, __quenzel_f)") +
                 arm("Self::D {}", "__quenzel_f.write_str(\"D\")") + arm("Self::F()", "__quenzel_f.write_str(\"F\")") +
                 arm("Self::G", "__quenzel_f.write_str(\"G\")") + " }")},
      {"Display",
       "#[display(\"Variant: {_variant} & {}\", _variant)] enum Enum { #[display(\"A {_0}\")] A(i32), B { field: i32 }, "
       "#[display(\"c\")] Z, U }",
       plain("Display", "Enum",
             "match self { " + arm("Self::A(_0)", wrapped + "\"A {_0}\",) { _variant => " + shared + " }") +
                 arm("Self::B { field }", wrapped + "\"{}\", field) { _variant => " + shared + " }") +
                 arm("Self::Z", wrapped + "\"c\",) { _variant => " + shared + " }") +
                 arm("Self::U", "match \"U\" { _variant => " + shared + " }") + " }")},
      // A format without `_variant` is the default of the variants without their own.
      {"Display",
       "#[display(\"Variant: {_0} & {}\", _0)] enum Enum { #[display(\"A {_0}\")] A(i32), B(u32), #[display(\"c\")] Z }",
       plain("Display", "Enum",
             "match self { " + arm("Self::A(_0)", "quenzel::core::write!(__quenzel_f, \"A {_0}\",)") +
                 arm("Self::B(_0)", "quenzel::core::write!(__quenzel_f, \"Variant: {_0} & {}\", _0,)") +
                 arm("Self::Z", "quenzel::core::write!(__quenzel_f, \"c\",)") + " }")},
      {"Display", "#[display(\"{_0:?}\")] enum E2 { Uint(u32), String(&'static str, &'static str) }",
       plain("Display", "E2",
             "match self { " + arm("Self::Uint(_0)", "quenzel::core::fmt::Debug::fmt(_0, __quenzel_f)") +
                 arm("Self::String(_0, _1)", "quenzel::core::fmt::Debug::fmt(_0, __quenzel_f)") + " }")},
      // `{_variant}` alone under its own trait is as if there were no format.
      {"Display", "#[display(\"{_variant}\")] enum E { A(i32), B }",
       plain("Display", "E",
             "match self { " + arm("Self::A(_0)", "quenzel::core::fmt::Display::fmt(_0, __quenzel_f)") +
                 arm("Self::B", "__quenzel_f.write_str(\"B\")") + " }")},
      {"LowerHex", "#[lower_hex(\"{_variant}\")] enum E { A(i32) }",
       plain("LowerHex", "E",
             "match self { " +
                 arm("Self::A(_0)",
                     "match &quenzel::core::format_args!(\"{:x}\", _0) { _variant => "
                     "quenzel::core::fmt::Display::fmt(&(_variant), __quenzel_f) }") +
                 " }")},
      {"LowerHex", "#[lower_hex(\"E\")] enum E { A }",
       plain("LowerHex", "E", "match self { " + arm("Self::A", "quenzel::core::write!(__quenzel_f, \"E\",)") + " }")},
      {"Display", "#[display(\"[{_variant}]\")] enum E { Unit }",
       plain("Display", "E",
             "match self { " + arm("Self::Unit", "match \"Unit\" { _variant => quenzel::core::write!(__quenzel_f, \"[{_variant}]\",) }") +
                 " }")},
      {"Display", "#[display(rename_all = \"kebab-case\")] enum E { VariantOne, #[display(rename_all = \"UPPERCASE\")] VariantTwo, r#Type }",
       plain("Display", "E",
             "match self { " + arm("Self::VariantOne", "__quenzel_f.write_str(\"variant-one\")") +
                 arm("Self::VariantTwo", "__quenzel_f.write_str(\"VARIANTTWO\")") +
                 arm("Self::r#Type", "__quenzel_f.write_str(\"type\")") + " }")},
      {"Display", "#[display(\"<{_variant}>\")] enum E { #[display(\"{ptr:p}\")] P { ptr: *const u8 } }",
       plain("Display", "E",
             "match self { " +
                 arm("Self::P { ptr }", "match &quenzel::core::format_args!(\"{ptr:p}\", ptr = *ptr) { _variant => "
                                        "quenzel::core::write!(__quenzel_f, \"<{_variant}>\",) }") +
                 " }")},
  };
  for (const Case& c : cases) EXPECT_TRUE(generates(derive(c.trait, c.input), c.output)) << c.input;
}

// Pins down which predicates are added and in what order: the item's own clause first, then those
// inferred from a format, then the ones written in `bound(...)`. For enums this repeats variant by
// variant. A predicate names the whole field type, so `Vec<T>` is bounded and not `T`. Fields that
// are not formatted add nothing, as `PhantomData<T>` shows, and neither does an expression such as
// `a.b`.
TEST(Display, InfersBoundsForGenericItems) {
  // Repeats are expected, not merged: `{a} {b:?} {a}` yields the Display bound on `T` twice, which
  // Rust accepts. The rows with `where T: Copy, ;` and `where;` check the joining of clauses,
  // where a doubled comma or a second `where` would break the impl. In the last row `B` takes the
  // shared Debug format and `C` its own Display format, so `T` gets one bound from each.
  const Case cases[] = {
      {"Display", "struct S<T>(T);",
       impl("Display", "<T>|S<T> where T: quenzel::core::fmt::Display",
            "let _0 = &self.0; quenzel::core::fmt::Display::fmt(_0, __quenzel_f)")},
      {"Display", "struct S<T: Clone>(Vec<T>) where T: Copy;",
       impl("Display", "<T: Clone>|S<T> where T: Copy, Vec<T> : quenzel::core::fmt::Display",
            "let _0 = &self.0; quenzel::core::fmt::Display::fmt(_0, __quenzel_f)")},
      // The item's own clause as written, a trailing comma or none at all.
      {"Display", "struct S<T>(T) where T: Copy, ;",
       impl("Display", "<T>|S<T> where T: Copy, T: quenzel::core::fmt::Display",
            "let _0 = &self.0; quenzel::core::fmt::Display::fmt(_0, __quenzel_f)")},
      {"Display", "struct S<T>(T) where;",
       impl("Display", "<T>|S<T> where T: quenzel::core::fmt::Display",
            "let _0 = &self.0; quenzel::core::fmt::Display::fmt(_0, __quenzel_f)")},
      {"Display", "struct S<'a, const N: usize>(&'a [u8; N]);",
       impl("Display", "<'a, const N: usize>|S<'a, N>",
            "let _0 = &self.0; quenzel::core::fmt::Display::fmt(_0, __quenzel_f)")},
      {"Display", "#[display(\"{_0}\")] struct S<T>(i32, PhantomData<T>);",
       impl("Display", "<T>|S<T>", "let _0 = &self.0; let _1 = &self.1; quenzel::core::fmt::Display::fmt(_0, __quenzel_f)")},
      {"Display", "#[display(\"{a} {b:?} {a}\")] struct S<T, U> { a: T, b: U }",
       impl("Display",
            "<T, U>|S<T, U> where T: quenzel::core::fmt::Display, U: quenzel::core::fmt::Debug, T: quenzel::core::fmt::Display",
            "let a = &self.a; let b = &self.b; quenzel::core::write!(__quenzel_f, \"{a} {b:?} {a}\",)")},
      {"LowerHex", "#[lower_hex(\"{_0:x}\")] struct H<T>(T);",
       impl("LowerHex", "<T>|H<T> where T: quenzel::core::fmt::LowerHex",
            "let _0 = &self.0; quenzel::core::fmt::LowerHex::fmt(_0, __quenzel_f)")},
      // Written bounds follow the inferred ones, as written.
      {"Display", "#[display(\"{}\", a)] #[display(bound(T: Clone, i32: Copy))] struct S<T> { a: T }",
       impl("Display",
            "<T>|S<T> where T: quenzel::core::fmt::Display, T: Clone, i32: Copy",
            "let a = &self.a; quenzel::core::fmt::Display::fmt(a, __quenzel_f)")},
      {"Display", "#[display(\"{x}\", x = a.b)] struct S<T> { a: T }",
       impl("Display", "<T>|S<T>", "let a = &self.a; quenzel::core::fmt::Display::fmt(&(a.b), __quenzel_f)")},
      {"Display", "#[display(\"u\")] #[display(bounds(T: Copy,))] #[display(where(T: Clone))] #[display(bound())] union U<T: Copy> { a: T }",
       impl("Display", "<T: Copy>|U<T> where T: Copy, T: Clone", "quenzel::core::write!(__quenzel_f, \"u\")")},
      // Wrapped: the first field's own bound; a default format: its bounds on this variant's fields.
      {"Display", "#[display(\"<{_variant}>\")] enum E<T> { A(T) }",
       impl("Display", "<T>|E<T> where T: quenzel::core::fmt::Display",
            "match self { " +
                arm("Self::A(_0)", "match &quenzel::core::format_args!(\"{}\", _0) { _variant => "
                                   "quenzel::core::write!(__quenzel_f, \"<{_variant}>\",) }") +
                " }")},
      {"Display", "#[display(\"{_0:?}\")] enum E<T> { B(T), #[display(\"{_0}\")] C(T) }",
       impl("Display", "<T>|E<T> where T: quenzel::core::fmt::Debug, T: quenzel::core::fmt::Display",
            "match self { " + arm("Self::B(_0)", "quenzel::core::fmt::Debug::fmt(_0, __quenzel_f)") +
                arm("Self::C(_0)", "quenzel::core::fmt::Display::fmt(_0, __quenzel_f)") + " }")},
  };
  for (const Case& c : cases) EXPECT_TRUE(generates(derive(c.trait, c.input), c.output)) << c.input;
}

// "message @ range" of a compile error: one joined span, or its start
// and end when the error is made with a node itself; else what came out.
std::string error_at(const testing::Outcome& out) {
  // A successful expansion or a malformed error yields this fixed text, so the comparison fails
  // with a readable value and the spans are not looked at.
  if (out.kind != testing::Outcome::Kind::Error || !out.well_formed) return "not one compile error";
  std::string range = out.spans.describe(out.start);
  // The end is added only when it differs from the start, so an error with one joined span reads
  // `1:9-1:19` and one made from a node reads `1:40-1:41 .. 1:64-1:66`.
  if (out.end != out.start) range += " .. " + out.spans.describe(out.end);
  return out.message + " @ " + range;
}

// Covers errors found after the attributes have been parsed, with the exact source range each one
// reports. Missing formats point at the field list, a bad `_variant` placeholder at the shared
// format, and an implicit unit variant at all variants or, when the enum wraps with `{_variant}`,
// at that one variant. The last row shows that a bounds list alone does not count as a format.
TEST(Display, ErrorsOfTheExpansion) {
  // Ranges are line and column, counted from 1, with the end just past the last character. In
  // `union U { i: u32 }` the brace opens at column 9 and the field list is 10 characters long,
  // hence `1:9-1:19`. For `"{_variant:x}",` the literal takes 14 characters from column 11, so the
  // range ends at 25 and leaves out the comma.
  const struct {
    const char* trait;
    const char* input;
    // A literal is enough here, in contrast to the output in Case, since messages are written out
    // in full and not built by a helper.
    const char* error;
  } cases[] = {
      {"Display", "union U { i: u32 }", "unions must have `#[display(\"...\", ...)]` attribute @ 1:9-1:19"},
      {"Binary", "#[binary(bound(T: X))] union U { i: u32 }",
       "unions must have `#[binary(\"...\", ...)]` attribute @ 1:32-1:42"},
      {"Display", "struct P(i32, i32);",
       "struct or enum variant with more than 1 field must have `#[display(\"...\", ...)]` attribute @ 1:9-1:19"},
      {"UpperExp", "enum E { A { a: f32, b: f32 } }",
       "struct or enum variant with more than 1 field must have `#[upper_exp(\"...\", ...)]` attribute @ 1:12-1:30"},
      {"Display", "#[display(\"{_variant:>8}\")] enum E { A }",
       "shared format `_variant` placeholder cannot contain format specifiers @ 1:11-1:26"},
      {"Display", "#[display(\"{x:?}\", x = _variant, y)] enum E { A }",
       "shared format `_variant` placeholder cannot contain format specifiers @ 1:11-1:35"},
      // A comma after the literal is no argument: the span ends at the literal.
      {"Display", "#[display(\"{_variant:x}\",)] enum E { A }",
       "shared format `_variant` placeholder cannot contain format specifiers @ 1:11-1:25"},
      {"LowerHex", "#[lower_hex(\"{_variant:x}\")] enum E { A(u8) }",
       "shared format `_variant` placeholder cannot contain format specifiers @ 1:13-1:27"},
      {"LowerHex", "enum E { A(u8), B, }",
       "implicit formatting of unit enum variant is supported only for `Display` macro, use `#[lower_hex(\"...\")]` to "
       "explicitly specify the formatting on every variant or the enum @ 1:10-1:19"},
      {"Octal", "#[octal(\"{_variant}\")] enum E { A(u8), #[octal(bound(T: X))] B {} }",
       "implicit formatting of unit enum variant is supported only for `Display` macro, use `#[octal(\"...\")]` to "
       "explicitly specify the formatting on every variant when using `{_variant}` @ 1:40-1:41 .. 1:64-1:66"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_at(derive(c.trait, c.input)), c.error) << c.input;
}

// Covers errors from reading and merging the attributes, before any body is built. The rows
// separate the legacy forms, which get a hint at the new syntax, from unknown arguments, which get
// the list of accepted ones. That list follows the order of the peeks in
// ContainerAttributes::parse, so the text here has to change along with it. A raw `r#bound` is not
// taken for the keyword.
TEST(Display, ErrorsOfTheAttributes) {
  // Duplicates are reported at the second attribute. The two formats are split by a newline, so
  // the range starts at `2:1`; in the enum row the first attribute takes columns 10 to 46 and the
  // second starts at 48. Giving the same casing twice is still an error.
  const struct {
    const char* input;
    // For the empty `#[display()]` there is no token to point at, so the expected range is that of
    // the closing parenthesis at column 11.
    const char* error;
  } cases[] = {
      {"#[display(bound = \"T: Display\")] struct S;", "legacy syntax, use `bound(T: Display)` instead @ 1:11-1:16"},
      {"#[display(bound = 1)] struct S;", "expected parentheses @ 1:17-1:18"},
      {"#[display(bounds = \"T: Display\")] struct S;", "expected parentheses @ 1:18-1:19"},
      {"#[display(bound::inner(T: X))] struct S;", "unknown attribute argument, expected `bound(...)` @ 1:11-1:23"},
      {"#[display(bind(T: X))] struct S;",
       "expected one of: string literal, `bounds`, `bound`, `where`, `rename_all` @ 1:11-1:15"},
      {"#[display(r#bound(T: X))] struct S;",
       "expected one of: string literal, `bounds`, `bound`, `where`, `rename_all` @ 1:11-1:18"},
      {"#[display()] struct S;",
       "unexpected end of input, expected one of: string literal, `bounds`, `bound`, `where`, `rename_all` @ 1:11-1:12"},
      {"#[display(fmt = \"{}\", x)] struct S;", "legacy syntax, remove `fmt =` and use `\"{}\", x` instead @ 1:11-1:14"},
      {"#[display(\"a\")]\n#[display(\"b\")] struct S;",
       "multiple `#[display(\"...\", ...)]` attributes aren't allowed @ 2:1-2:16"},
      {"enum E { #[display(rename_all = \"snake_case\")] #[display(rename_all = \"snake_case\")] A }",
       "multiple `#[display(rename_all=\"...\")]` attributes aren't allowed @ 1:48-1:85"},
      {"#[display(bound(T: X), \"a\")] struct S;", "unexpected token @ 1:22-1:23"},
      // A format that does not read is reported through the bounds grammar.
      {"#[display(\"a\", , x)] struct S;", "expected identifier @ 1:11-1:14"},
      {"#[display(rename_all = \"kebab\")] struct S;",
       "unexpected casing expected one of: \"lowercase\", \"UPPERCASE\", \"PascalCase\", \"camelCase\", "
       "\"snake_case\", \"SCREAMING_SNAKE_CASE\", \"kebab-case\", or \"SCREAMING-KEBAB-CASE\" @ 1:24-1:31"},
      {"#[display] struct S;", "expected attribute arguments in parentheses: #[display(...)] @ 1:3-1:10"},
  };
  // The trait is fixed to Display, which is why these rows have no trait column.
  for (const auto& c : cases) EXPECT_EQ(error_at(derive("Display", c.input)), c.error) << c.input;
  // Repeats the duplicate check under another trait, to show that the attribute name in the
  // message follows the derive and is not fixed to `display`.
  EXPECT_EQ(error_at(derive("LowerHex", "#[lower_hex(\"a\")] #[lower_hex(\"b\")] struct S;")),
            "multiple `#[lower_hex(\"...\", ...)]` attributes aren't allowed @ 1:19-1:36");
}

// Several attributes on one item add up: one format plus any number of bounds lists, kept in
// source order.
TEST(Display, AFormatAndBoundsMergeAtOneLevel) {
  // `T` gets its inferred Display bound before the written `T: Trait`. `U` has only the written
  // bound, because `y` is not in the format, yet `y` still gets its `let`. The separate bounds
  // attributes do not stop the lone `{}` from being turned into a direct call.
  EXPECT_TRUE(generates(derive("Display", "#[display(\"{}\", x)] #[display(bound(T: Trait))] #[display(bound(U: Trait))] struct S<T, U> { x: T, y: U }"),
                        impl("Display", "<T, U>|S<T, U> where T: quenzel::core::fmt::Display, T: Trait, U: Trait",
                             "let x = &self.x; let y = &self.y; quenzel::core::fmt::Display::fmt(x, __quenzel_f)")));
  // In a format the text `bound(...)` is an argument.
  EXPECT_TRUE(generates(derive("Display", "#[display(\"a\", bound(T: X))] struct S;"),
                        plain("Display", "S", "quenzel::core::write!(__quenzel_f, \"a\", bound(T: X),)")));
}

}  // namespace
}  // namespace quenzel::fmt::display
