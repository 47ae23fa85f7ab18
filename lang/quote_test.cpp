#include "lang/quote.hpp"

#include <gtest/gtest.h>

#include "lang/lexer.hpp"
#include "lang/panic.hpp"

namespace quenzel::lang {
namespace {

// A lexing error marks the test as failed but does not stop it. `tokens()` refers into `r`, so the
// object must outlive whatever borrows the stream.
struct Lexed {
  LexResult r;
  explicit Lexed(std::string_view text) : r(lex(text)) { EXPECT_FALSE(r.error); }
  const TokenStream& tokens() const { return r.tokens; }
};

// A record that prints itself, as the derives' expansion records do.
struct Field {
  Ident name;
  TokenStream ty;
  // Called through TemplateValue when a Field is an argument; it appends to the stream the rest of
  // the expansion is written to.
  void to_tokens(TokenStream& out) const {
    name.to_tokens(out);
    out.push(Punct(':', Spacing::Alone));
    out.append(ty);
  }
};

TEST(Quote, InterpolatesEveryKindOfValue) {
  Lexed ty("Vec<u8>");
  const Ident ident("Wrapper", Span::of_id(7));
  const Optional<Ident> absent;
  const Optional<TokenStream> where = lex_call_site("where T: Copy");
  const TokenStream out = quote(
      "impl quenzel::core::convert::From<#ty> for #ident #absent #where {"
      "  #[inline] fn from(value: #ty) -> Self { #ident(value) }"
      "  #[doc = #doc] fn f(#field) {} }",
      {{"ty", ty.tokens()}, {"ident", ident}, {"absent", absent}, {"where", where}, {"doc", std::string("a \"b\"")},
       {"field", Field{Ident("x"), lex_call_site("u8")}}});
  EXPECT_EQ(to_string(out),
            "impl quenzel::core::convert::From<Vec<u8>> for Wrapper where T: Copy { #[inline] fn from(value: Vec<u8>) "
            "-> Self { Wrapper(value) } #[doc = \"a \\\"b\\\"\"] fn f(x: u8) {} }");
}

TEST(Quote, TemplateTokensHaveTheCallSiteAndArgumentsKeepTheirSpans) {
  Lexed ty("u8");
  const TokenStream out = quote("struct S(#ty);", {{"ty", ty.tokens()}});
  // A group counts as one tree: `struct`, `S`, `(...)` and `;`.
  ASSERT_EQ(out.size(), 4u);
  EXPECT_TRUE(out[0].span().is_call_site());
  EXPECT_TRUE(out[2].group()->span_open().is_call_site());
  EXPECT_EQ(out[2].group()->stream()[0].span(), ty.tokens()[0].span());
  EXPECT_FALSE(out[2].group()->stream()[0].span().is_call_site());
}

TEST(Quote, PunctuationBeforeAnInterpolationStandsAlone) {
  const TokenStream path = lex_call_site("::std::string::String");
  const TokenStream out = quote("x:#path, &#path", {{"path", path}});
  ASSERT_TRUE(out[1].is_punct(':'));
  // In the template this `:` touches the `#`. Left joint, it would glue to the path's own `::`
  // once the argument takes the place of the `#`.
  EXPECT_FALSE(out[1].punct()->is_joint());
  EXPECT_TRUE(out[2].punct()->is_joint());  // the argument's own `::`
  EXPECT_TRUE(same_tokens(out, lex_call_site("x: ::std::string::String, & ::std::string::String")));
}

TEST(Quote, Repetitions) {
  const Vec<Ident> names = {Ident("a"), Ident("b"), Ident("c")};
  const Vec<std::string> docs = {"x", "y", "z"};
  const Ident ty("u8");
  EXPECT_EQ(to_string(quote("#(#names: #ty),*", {{"names", names}, {"ty", ty}})), "a: u8, b: u8, c: u8");
  EXPECT_EQ(to_string(quote("#( #[doc = #docs] #names; )*", {{"names", names}, {"docs", docs}})),
            "#[doc = \"x\"] a; #[doc = \"y\"] b; #[doc = \"z\"] c;");
  EXPECT_EQ(to_string(quote("f(#(#names)+*)", {{"names", names}})), "f(a + b + c)");
  const Vec<Ident> none;
  EXPECT_EQ(to_string(quote("[#(#none),*]", {{"none", none}})), "[]");
  // A slice of borrowed values is a list too.
  const Ident* some[] = {&names[0], &names[2]};
  EXPECT_EQ(to_string(quote("#(#some: #ty),*", {{"some", Slice<const Ident*>(some)}, {"ty", ty}})), "a: u8, c: u8");
  // Nested lists: the outer repetition walks both lists, the inner one the
  // current element's list.
  const Vec<Vec<Ident>> fields = {{Ident("x"), Ident("y")}, {}, {Ident("z")}};
  EXPECT_EQ(to_string(quote("#(#names { #(#fields: #ty),* })*", {{"names", names}, {"fields", fields}, {"ty", ty}})),
            "a { x: u8, y: u8 } b {} c { z: u8 }");
}

// Names are matched whole, whatever their length and wherever they differ,
// in any order of the arguments.
TEST(Quote, ArgumentsAreFoundByTheirWholeName) {
  const Ident a("a"), b("b"), c("c"), d("d"), e("e"), f("f");
  EXPECT_EQ(to_string(quote("#abc #abd #name_of_8 #name_of_9 #a_name_longer_than_16_x #a_name_longer_than_16_y",
                            {{"a_name_longer_than_16_y", f},
                             {"abd", b},
                             {"abc", a},
                             {"name_of_9", d},
                             {"name_of_8", c},
                             {"a_name_longer_than_16_x", e}})),
            "a b c d e f");
  EXPECT_THROW(quote("#name_of_8", {{"name_of_9", a}}), Panic);
}

TEST(Quote, TemplateMistakesPanic) {
  const Vec<Ident> two = {Ident("a"), Ident("b")};
  const Vec<Ident> one = {Ident("a")};
  const Ident x("x");
  const char* const bad[] = {"#missing", "#two", "#(#x)*", "#(#two)", "#(#two #one)*", "#(#two #missing)*", "f(",
                             "#(#two),"};
  for (const char* text : bad) {
    EXPECT_THROW(quote(text, {{"two", two}, {"one", one}, {"x", x}}), Panic) << text;
  }
  try {
    quote("#(#two #one),*", {{"two", two}, {"one", one}});
    FAIL();
  } catch (const Panic& e) {
    EXPECT_STREQ(e.what(), "token template: lists of different lengths in one repetition: `two` has 2, `one` has 1");
  }
}

// Plain tokens, and groups of plain tokens only, are copied from the
// compiled template; texts too long to keep inline are made afresh each
// time. All of them, at every level, twice (the first expansion dropped
// before the second is read).
TEST(Quote, PlainTokensAndLongTextsExpandTheSameEachTime) {
  const char* text =
      "a + an_identifier_longer_than_twenty_eight { \"a literal longer than twenty-eight\" :: b ( c ) ; } d"
      " [e (f) []] g #[inline] h";
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(same_tokens(quote(text), lex_call_site(text))) << i;
}

TEST(Quote, LiteralHashes) {
  // A `#` starts an interpolation only before an identifier or a parenthesis, so one before `[`,
  // before `!` or at the very end stays a plain token.
  EXPECT_TRUE(same_tokens(quote("#[inline] #![x] #"), lex_call_site("#[inline] #![x] #")));
}

TEST(Quote, FormatIdentifier) {
  const Ident a = format_identifier("is_variant_2");
  EXPECT_EQ(a.text(), "is_variant_2");
  EXPECT_TRUE(a.span().is_call_site());
  const Ident raw = format_identifier("r#type", Span::of_id(3));
  EXPECT_TRUE(raw.is_raw());
  EXPECT_EQ(raw.unraw(), "type");
  EXPECT_EQ(raw.span(), Span::of_id(3));
  EXPECT_EQ(format_identifier("_é").text(), "_é");
  for (const char* good : {"_", "Z", "a_Z_09", "__9", "é", "aé"}) EXPECT_EQ(format_identifier(good).text(), good);
  for (const char* bad : {"", "2a", "a-b", "r#", "r#self", "a b", "9", "a.b", "a@", "`a", "a[", "a{"}) {
    EXPECT_THROW(format_identifier(bad), Panic) << bad;
  }
}

}  // namespace
}  // namespace quenzel::lang
