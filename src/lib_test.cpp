#include "src/lib.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quenzel {
namespace {

// The bridge declares the same rows to the compiler (bridge/lib.rs).
TEST(Registration, EighteenDerivesInOrderWithTheirHelperAttributes) {
  const std::pair<std::string_view, std::string_view> expected[] = {
      {"AsMut", "as_mut"},         {"AsRef", "as_ref"},         {"Constructor", ""},
      {"Deref", "deref"},          {"DerefMut", "deref_mut"},   {"Display", "display"},
      {"Binary", "binary"},        {"Octal", "octal"},          {"LowerHex", "lower_hex"},
      {"UpperHex", "upper_hex"},   {"LowerExp", "lower_exp"},   {"UpperExp", "upper_exp"},
      {"Pointer", "pointer"},      {"From", "from"},            {"Into", "into"},
      {"IsVariant", "is_variant"}, {"TryUnwrap", "try_unwrap"}, {"Unwrap", "unwrap"},
  };
  auto rows = registrations();
  ASSERT_EQ(rows.size(), std::size(expected));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].trait_name, expected[i].first);
    EXPECT_EQ(rows[i].helper_attribute, expected[i].second);
    EXPECT_NE(rows[i].entry, nullptr);
    EXPECT_EQ(find_registration(expected[i].first), &rows[i]);
  }
  EXPECT_EQ(find_registration("from"), nullptr);
  EXPECT_EQ(find_registration(""), nullptr);
}

// A derive without its expansion refuses loudly, in the compile-error form.
TEST(Registration, UnbuiltDeriveAnswersWithACompileError) {
  lang::TokenStream out = try_unwrap_derive(lang::TokenStream{lang::Ident("enum")});
  ASSERT_EQ(out.size(), 8u);
  const char* joint_alone[] = {"J", "A", "", "J", "A", "", "A"};
  for (int i : {0, 1, 3, 4, 6}) {
    ASSERT_TRUE(out[i].is_punct()) << i;
    EXPECT_EQ(out[i].punct()->is_joint() ? "J" : "A", std::string(joint_alone[i])) << i;
  }
  EXPECT_TRUE(out[2].is_ident("core"));
  EXPECT_TRUE(out[5].is_ident("compile_error"));
  EXPECT_TRUE(out[6].is_punct('!'));
  const lang::Group* g = out[7].group();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->delimiter(), lang::Delimiter::Brace);
  ASSERT_EQ(g->stream().size(), 1u);
  EXPECT_EQ(g->stream()[0].literal()->text(), "\"the `TryUnwrap` derive is not available yet\"");
  for (const lang::TokenTree& t : out) EXPECT_TRUE(t.span().is_call_site());
}

}  // namespace
}  // namespace quenzel
