/*
 * Compares items before and after the replacement as flat strings of tokens. Both the result and
 * the wanted text go through the same parser and printer, so layout in the source strings plays no
 * part. Each table row also checks that the input is untouched and that names_self agrees with
 * what happened; a separate test looks at spans, which the text cannot show.
 */
#include "src/utils/replace_self.hpp"

#include <gtest/gtest.h>

#include "lang/lexer.hpp"

namespace quenzel::utils::replace_self {
namespace {

// Every token's text, one space apart: spacing is not what is compared.
void words(const lang::TokenStream& tokens, std::string& out) {
  for (const lang::TokenTree& t : tokens) {
    if (const lang::Group* g = t.group()) {
      // Both tables are indexed by the delimiter's numeric value, so their order must follow the
      // Delimiter enumeration. The last entry adds no text around the group's tokens.
      static constexpr const char* open[] = {"( ", "{ ", "[ ", ""};
      static constexpr const char* close[] = {") ", "} ", "] ", ""};
      out += open[static_cast<int>(g->delimiter())];
      words(g->stream(), out);
      out += close[static_cast<int>(g->delimiter())];
    } else if (const lang::Punct* p = t.punct()) {
      // Each punctuation character stands alone, so the two colons of `::` come out apart whether
      // they are joint or not.
      out += p->ch();
      out += ' ';
    } else {
      out += lang::to_string(t) + " ";
    }
  }
}

std::string text(const lang::ItemDefinition& item) {
  std::string out;
  words(lang::to_token_stream(item), out);
  return out;
}

std::string replaced(const char* source) {
  lang::LexResult lexed = lang::lex(source);
  auto item = lang::parse_item(lexed.tokens);
  EXPECT_TRUE(item) << source;
  // EXPECT_TRUE does not stop the function, so a failed parse must return before `item` is
  // dereferenced.
  if (!item) return {};
  std::string before = text(*item);
  std::string after = text(DeriveInputExt::replace_self_type(*item));
  EXPECT_EQ(text(*item), before) << "the input must stay unchanged";
  // Whether the text changed is the yardstick: a `Self` found only in an attribute or discriminant
  // must give false.
  EXPECT_EQ(DeriveInputExt::names_self(*item), after != before) << source;
  return after;
}

std::string expected(const char* source) {
  auto item = lang::parse_item(lang::lex(source).tokens);
  EXPECT_TRUE(item) << source;
  return item ? text(*item) : std::string();
}

TEST(ReplaceSelf, RewritesSelfInGenericsAndFieldTypes) {
  struct Case {
    const char* input;
    const char* output;
  } cases[] = {
      {"struct W<T>(Box<Self>, T) where Self: Sized;",
       "struct W<T>(Box<W<T>>, T) where W<T>: Sized;"},
      {"struct P<T: PartialEq<Self>> { a: T }", "struct P<T: PartialEq<P<T>>> { a: T }"},
      {"struct A { next: Option<Box<Self>>, x: Self::Assoc }",
       "struct A { next: Option<Box<A>>, x: A::Assoc }"},
      {"struct L<'a, T, const N: usize> { r: &'a [Self; N], t: T }",
       "struct L<'a, T, const N: usize> { r: &'a [L<'a, T, N>; N], t: T }"},
      {"struct D<T = Vec<Self>>(T);", "struct D<T = Vec<D<T>>>(T);"},
      {"struct Q<T>(<Self as Tr>::X, [u8; Self::N], T);",
       "struct Q<T>(<Q<T> as Tr>::X, [u8; Q<T>::N], T);"},
      // Attributes, discriminants and identifiers stay as written.
      {"#[a(Self)] enum E { #[b(Self)] V(#[c(Self)] Box<Self>) = Self::X, U { s: Vec<Self> } }",
       "#[a(Self)] enum E { #[b(Self)] V(#[c(Self)] Box<E>) = Self::X, U { s: Vec<E> } }"},
      {"union U { a: *const Self }", "union U { a: *const U }"},
      // Nothing to replace.
      {"#[a(Self)] enum F<T: Tr<U>> where T: Copy { V = Self::X, W(T) }",
       "#[a(Self)] enum F<T: Tr<U>> where T: Copy { V = Self::X, W(T) }"},
      {"struct S<T> { a: T, b: <T as Tr>::Selfish }", "struct S<T> { a: T, b: <T as Tr>::Selfish }"},
  };
  for (const Case& c : cases) EXPECT_EQ(replaced(c.input), expected(c.output)) << c.input;
}

TEST(ReplaceSelf, ReplacementKeepsTheItemIdentifiersSpan) {
  lang::LexResult lexed = lang::lex("struct W(Box<Self>);");
  auto item = lang::parse_item(lexed.tokens);
  ASSERT_TRUE(item);
  lang::ItemDefinition copy = DeriveInputExt::replace_self_type(*item);
  // Walks down the type that was `Box<Self>`: the field's type is the path `Box`, and its first
  // type argument is the replaced path. The name there must point at the `W` after `struct`, not
  // at where `Self` stood.
  const auto* path = copy.data.as_struct()->fields.fields[0].ty.get<lang::TypePath>();
  ASSERT_NE(path, nullptr);
  const auto* args = path->path.segments.front().arguments.angle_bracketed();
  ASSERT_NE(args, nullptr);
  const auto* inner = args->args[0].type()->get<lang::TypePath>();
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->path.segments.front().ident.span(), item->ident.span());
}

}  // namespace
}  // namespace quenzel::utils::replace_self
