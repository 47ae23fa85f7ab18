#include "src/lib.hpp"

#include <gtest/gtest.h>

#include <string>

#include "src/testing.hpp"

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

// A derive without its expansion refuses loudly with a compile error at the
// call site (the derive attribute), after the item has parsed.
TEST(Entry, UnbuiltDeriveAnswersWithACompileError) {
  auto out = testing::derive("TryUnwrap", "enum Shape { Circle(f64) }");
  EXPECT_TRUE(testing::fails_with(out, "the `TryUnwrap` derive is not available yet", "call-site"));
}

// Input that is not exactly one struct, enum or union ends every entry in
// the same panic, the parse error's message in Rust's Debug form.
TEST(Entry, InputThatIsNoItemDefinitionPanicsInEveryEntry) {
  const std::string prefix = "called `Result::unwrap()` on an `Err` value: ";
  struct Case {
    const char* source;
    const char* error;
  } cases[] = {
      {"struct A; struct B;", R"(Error("unexpected token"))"},
      {"struct A {} ;", R"(Error("unexpected token"))"},
      {"fn f() {}", R"(Error("expected one of: `struct`, `enum`, `union`"))"},
      {"struct", R"(Error("unexpected end of input, expected identifier"))"},
      {"", R"(Error("unexpected end of input, expected one of: `struct`, `enum`, `union`"))"},
  };
  for (const Registration& row : registrations()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(row.trait_name) + " on `" + c.source + "`");
      EXPECT_TRUE(testing::panics_with(testing::derive(row.trait_name, c.source), prefix + c.error));
    }
  }
}

}  // namespace
}  // namespace quenzel
