#include <gtest/gtest.h>

#include <string>

#include "lang/syntax/testing.hpp"
#include "src/fmt/fmt.hpp"
#include "src/utils/attr/attr_test_support.hpp"

namespace quenzel::fmt {
namespace {

using lang::testing::error_of;
using lang::testing::parsed;
using lang::testing::text_of;

// The printed text shows which commas survive: the one after the literal does, the one after the
// last argument does not. The closure and the `f::<A, B>(c)` case show that commas inside an
// expression do not split it, so the count there is 2.
TEST(FmtAttribute, ReadsTheLiteralCommaAndArguments) {
  const struct {
    const char* source;
    const char* printed;
    std::size_t args;
  } cases[] = {
      {"\"{}\"", "\"{}\"", 0},
      {"\"{}\",", "\"{}\",", 0},
      {"\"{} {}\", a, b,", "\"{} {}\", a, b", 2},
      {"\"{x}\", x = self.y", "\"{x}\", x = self.y", 1},
      {"\"{}\" x", "\"{}\" x", 1},
      {"\"{}\", |a, b| a + b, f::<A, B>(c)", "\"{}\", | a, b | a + b, f::<A, B>(c)", 2},
  };
  for (const auto& c : cases) {
    const FmtAttribute attr = parsed<FmtAttribute>(c.source);
    EXPECT_EQ(text_of(attr), c.printed) << c.source;
    EXPECT_EQ(attr.args.size(), c.args) << c.source;
  }
  const FmtAttribute named = parsed<FmtAttribute>("\"{x}\", x = self.y, self = 1");
  // Has to stop the test on failure, because the next line dereferences the alias.
  ASSERT_NE(named.args[0].alias(), nullptr);
  EXPECT_EQ(named.args[0].alias()->text(), "x");
  EXPECT_EQ(text_of(named.args[0].expr), "self.y");
  // `self` is a keyword: no alias, the whole run is the expression.
  EXPECT_EQ(named.args[1].alias(), nullptr);
  EXPECT_EQ(text_of(named.args[1].expr), "self = 1");
}

// Each expected text ends in the span. For the retired form it covers just `fmt`, columns 1 to 4,
// which also shows that the check read ahead without moving the input.
TEST(FmtAttribute, ErrorsOfTheGrammarAndTheRetiredForm) {
  const struct {
    const char* source;
    const char* error;
  } cases[] = {
      {"a", "expected string literal @ 1:1-1:2"},
      {"\"{}\", , x", "failed to parse expression @ 1:7-1:8"},
      {"fmt = \"{} -> {}\", a, \"b\"", "legacy syntax, remove `fmt =` and use `\"{} -> {}\", a, b` instead @ 1:1-1:4"},
      {"fmt = \"{}\", x", "legacy syntax, remove `fmt =` and use `\"{}\", x` instead @ 1:1-1:4"},
      // The first string gets quotes, its inner ones stay unescaped.
      {"fmt = \"a\\\"b\"", "legacy syntax, remove `fmt =` and use `\"a\"b\"` instead @ 1:1-1:4"},
      {"fmt = x, \"a\"", "legacy syntax, remove `fmt =` and use `x, a` instead @ 1:1-1:4"},
      {"fmt = 5, r#x", "legacy syntax, remove `fmt =` and use `r#x` instead @ 1:1-1:4"},
      // Not the retired form: the format grammar answers.
      {"fmt = \"{}\", self.x", "expected string literal @ 1:1-1:4"},
      {"fmt = 5", "expected string literal @ 1:1-1:4"},
      {"fmt =", "expected string literal @ 1:1-1:4"},
      {"format = \"{}\"", "expected string literal @ 1:1-1:7"},
      {"a::fmt = \"{}\"", "expected string literal @ 1:1-1:2"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of<FmtAttribute>(c.source), c.error) << c.source;
}

// Writes each placeholder as its name or position, a colon, the trait, `+mod` if it has modifiers,
// and a closing space. A string that does not parse gives an empty result.
std::string params(std::string_view s) {
  std::string out;
  for (const Placeholder& p : Placeholder::parse_fmt_string(s)) {
    out += p.arg.kind == Parameter::Kind::Named ? p.arg.name : std::to_string(p.arg.position);
    out += ":" + std::string(p.trait_name) + (p.has_modifiers ? "+mod" : "") + " ";
  }
  return out;
}

TEST(Placeholder, NumbersImplicitPositionsAndFlagsModifiers) {
  // The explicit `{0}` does not advance the implicit count, so the second `{}` is 1, not 2.
  EXPECT_EQ(params("{} {0} {}"), "0:Display 0:Display 1:Display ");
  // A named placeholder takes no position either: the `{}` after `{x}` is still 0.
  EXPECT_EQ(params("{x} {} {1}"), "x:Display 0:Display 1:Display ");
  EXPECT_EQ(params("{:} {:?} {x:o} {:p}"), "0:Display 1:Debug x:Octal 2:Pointer ");
  // Each of these sets an option beyond the trait. `{:x?}` keeps the trait Debug and shows its hex
  // part just as a modifier.
  EXPECT_EQ(params("{:>8} {:#?} {:0} {:.3} {:x?} {:+}"),
            "0:Display+mod 1:Debug+mod 2:Display+mod 3:Display+mod 4:Debug+mod 5:Display+mod ");
  EXPECT_EQ(params("{"), "");
  // `d` names no trait, and that failure also discards the valid `{}` behind it.
  EXPECT_EQ(params("{:d} {}"), "");
}

TEST(FmtAttribute, ResolvesPlaceholdersThroughItsArguments) {
  const FmtAttribute attr = parsed<FmtAttribute>("\"{} {0} {1} {2} {3} {x} {y}\", a, x = b, c.d");
  std::string resolved;
  for (const Placeholder& p : Placeholder::parse_fmt_string(attr.lit.value())) {
    lang::Optional<lang::Str> name = attr.resolved_name(p);
    resolved += name ? std::string(*name) + " " : "- ";
  }
  EXPECT_EQ(resolved, "a a - - - b y ");
  EXPECT_EQ(attr.placeholders_by_arg("a").size(), 2u);
  EXPECT_TRUE(attr.contains_arg("y"));
  EXPECT_FALSE(attr.contains_arg("x"));

  // A named argument that is no lone identifier hides the name.
  EXPECT_FALSE(parsed<FmtAttribute>("\"{x}\", x = self.v").contains_arg("x"));
  // Aliases compare as written.
  EXPECT_TRUE(parsed<FmtAttribute>("\"{x}\", r#x = a").contains_arg("x"));
  EXPECT_TRUE(parsed<FmtAttribute>("\"{_variant}\"").contains_arg("_variant"));
}

// "expr Trait" of a transparent call, or "none".
std::string transparent(std::string_view source) {
  lang::Optional<TransparentCall> call = parsed<FmtAttribute>(source).transparent_call();
  return call ? text_of(call->expr) + " " + std::string(call->trait_ident.text()) : "none";
}

// The cases that give a call have one placeholder without modifiers and an expression to go with
// it. Those giving "none" each break one condition: the number of arguments, a modifier, text
// around the placeholder, escaped braces, or a name that the arguments do not supply.
TEST(FmtAttribute, TransparentCallIsOneBarePlaceholder) {
  const struct {
    const char* source;
    const char* expected;
  } cases[] = {
      {"\"{}\", a", "a Display"},
      {"\"{:X}\", a", "a UpperHex"},
      {"\"{:?}\", a", "a Debug"},
      {"\"{5}\", a", "a Display"},
      {"\"{}\", x = a.b", "a.b Display"},
      {"\"{x}\", x = y.z", "y.z Display"},
      {"\"{x}\"", "x Display"},
      {"\"{_variant}\"", "_variant Display"},
      // Made an identifier as the compiler makes them, in NFC.
      {"\"{e\\u{301}}\"", "\u00e9 Display"},
      {"\"{:}\", a", "a Display"},
      {"\"{}\", a, b", "none"},
      {"\"{}\"", "none"},
      {"\"{0}\"", "none"},
      {"\"{:>5}\", a", "none"},
      {"\"{:x?}\", a", "none"},
      {"\"{a} \"", "none"},
      {"\"{{a}}\"", "none"},
      {"\"{x}\", y", "none"},
      {"\"{x}\", a, x = b", "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(transparent(c.source), c.expected) << c.source;
}

lang::FieldList fields_of(std::string_view item) {
  return utils::attr::testing::read_item(item).item.data.as_struct()->fields;  // a copy: the item's nodes go with it
}

TEST(FmtAttribute, TransparentCallOnFieldsUsesTheBinding) {
  const lang::FieldList fields = fields_of("struct S { a: A, r#type: B }");
  auto on_fields = [&](std::string_view source) {
    lang::Optional<TransparentCall> call = parsed<FmtAttribute>(source).transparent_call_on_fields(fields);
    return call ? text_of(call->expr) : "none";
  };
  EXPECT_EQ(on_fields("\"{a}\""), "a");
  EXPECT_EQ(on_fields("\"{type}\""), "r#type");
  EXPECT_EQ(on_fields("\"{}\", a.len()"), "&(a.len())");
  EXPECT_EQ(on_fields("\"{}\", b"), "&(b)");
  EXPECT_EQ(on_fields("\"{} \", a"), "none");
}

TEST(FmtAttribute, PointerPlaceholdersOnFieldsAreDereferenced) {
  const lang::FieldList named = fields_of("struct S { field: *const u8, r#ref: *const u8 }");
  const lang::FieldList tuple = fields_of("struct S(*const u8);");
  auto derefs = [](std::string_view source, const lang::FieldList& fields) {
    std::string out;
    for (const lang::TokenStream& item : parsed<FmtAttribute>(source).additional_deref_args(fields))
      out += text_of(item) + "; ";
    return out;
  };
  // `{:p}` takes `*field` by position and adds nothing; the single item comes from `{field:p}`.
  EXPECT_EQ(derefs("\"{field:p} {:p}\", *field", named), "field = *field; ");
  // Two uses of one field still give one item, and `{ref:p}` finds `r#ref`, whose raw form is used
  // on both sides of `=`.
  EXPECT_EQ(derefs("\"{field:p} {field:p} {ref:p}\"", named), "field = *field; r#ref = *r#ref; ");
  EXPECT_EQ(derefs("\"{field:p}\", field = other", named), "");
  // These two miss one condition each: here the field is reached by position, below the trait is
  // not Pointer.
  EXPECT_EQ(derefs("\"{0:p}\", field", named), "");
  EXPECT_EQ(derefs("\"{field:x}\"", named), "");
  EXPECT_EQ(derefs("\"{_0:p}\"", tuple), "_0 = *_0; ");
}

TEST(FmtAttribute, BoundedTypesAreTheFieldsItFormats) {
  auto bounded = [](std::string_view source, std::string_view item) {
    const lang::FieldList fields = fields_of(item);
    std::string out;
    for (const FmtAttribute::BoundedType& b : parsed<FmtAttribute>(source).bounded_types(fields))
      out += text_of(*b.ty) + ":" + std::string(b.trait_name) + " ";
    return out;
  };
  EXPECT_EQ(bounded("\"{a} {b:?} {a}\"", "struct S { a: T, b: U }"), "T:Display U:Debug T:Display ");
  // `{}` leads through `a` to T and `{x:e}` through `b` to U. `b.c` is no lone identifier, so
  // `{y}` gives no type, although it starts from a field.
  EXPECT_EQ(bounded("\"{} {x:e} {y}\", a, x = b, y = b.c", "struct S { a: T, b: U }"), "T:Display U:LowerExp ");
  // `_1` and `_01` both read as index 1, hence B twice. `_2` is past the two fields and `self` is
  // no index, so both drop out.
  EXPECT_EQ(bounded("\"{_1:x} {_01:X} {_2} {self}\"", "struct S(A, B);"), "B:LowerHex B:UpperHex ");
  EXPECT_EQ(bounded("\"{_0} {type}\"", "struct S { r#type: T }"), "T:Display ");
  // A named field may itself be called `_0`.
  EXPECT_EQ(bounded("\"{_0}\"", "struct S { _0: T }"), "T:Display ");
  // The fields of a tuple struct are found by `_` and a number alone; the type being called `A`
  // plays no part.
  EXPECT_EQ(bounded("\"{a}\"", "struct S(A);"), "");
  EXPECT_EQ(bounded("\"{a:p}\"", "struct S { a: *const T }"), "*const T:Pointer ");
}

TEST(ContainsGenerics, FollowsTheTypeIntoItsParts) {
  const lang::Ident t("T"), u("U");
  const lang::Vec<const lang::Ident*> params{&t, &u};
  const char* mentioning[] = {"T",        "<T as Trait>::Out", "T::Out",          "&'a [T]",   "fn() -> T",
                              "fn(U)",    "Box<dyn Fn(T)>",    "(i32, T)",        "Option<T>", "[T; 3]",
                              "*const U", "dyn Tr<Item = T>",  "Vec<Option<U>>", "(T)"};
  const char* not_mentioning[] = {"i32",         "module::T",         "[i32; N]", "impl Trait<T>", "Self",
                                  "()",          "m!(T)",             "_",        "!",             "fn()",
                                  "dyn Tr + 'a", "Tr<Item: Bound<T>>"};
  for (const char* ty : mentioning)
    EXPECT_TRUE(contains_generics(parsed<lang::SyntaxType>(ty), params)) << ty;
  for (const char* ty : not_mentioning)
    EXPECT_FALSE(contains_generics(parsed<lang::SyntaxType>(ty), params)) << ty;
  EXPECT_FALSE(contains_generics(parsed<lang::SyntaxType>("T"), {}));
}

}  // namespace
}  // namespace quenzel::fmt
