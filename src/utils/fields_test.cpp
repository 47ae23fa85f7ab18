#include "src/utils/fields.hpp"

#include <gtest/gtest.h>

#include "lang/syntax/item.hpp"
#include "src/testing.hpp"

namespace quenzel::utils {
namespace {

TEST(NumberedVars, CountIdentifiersFromZeroAtTheCallSite) {
  EXPECT_TRUE(numbered_vars(0, "").empty());
  // Twelve identifiers take the counter past one digit, so the last is `__11`.
  auto vars = numbered_vars(12, "");
  ASSERT_EQ(vars.size(), 12u);
  EXPECT_EQ(vars[0].text(), "__0");
  EXPECT_EQ(vars[2].text(), "__2");
  EXPECT_EQ(vars[11].text(), "__11");
  for (const lang::Ident& v : vars) EXPECT_TRUE(v.span().is_call_site());
  EXPECT_EQ(numbered_vars(2, "x")[1].text(), "__x1");
}

// Throws on a parse error because gtest's fatal assertions work only in functions returning void;
// the exception fails the calling test.
lang::ItemDefinition item(const char* source) {
  auto parsed = lang::parse_item(testing::lex_source(source).tokens);
  if (!parsed) throw std::invalid_argument(parsed.error().message());
  return std::move(parsed).value();
}

TEST(FieldHelpers, FieldsIdentifiersAndTypesInDeclarationOrder) {
  auto named = item("struct S { b: u8, a: Vec<u8>, r#c: () }");
  FieldRefs fields = named_to_vec(named.data.as_struct()->fields);
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0], &named.data.as_struct()->fields.fields[0]);  // borrowed, not copied
  lang::Vec<std::string> names, types;
  for (const lang::Ident* id : field_idents(fields)) names.emplace_back(id->text());
  for (const lang::SyntaxType* ty : get_field_types(fields)) types.push_back(lang::to_string(*ty));
  EXPECT_EQ(names, (lang::Vec<std::string>{"b", "a", "r#c"}));
  EXPECT_EQ(types, (lang::Vec<std::string>{"u8", "Vec<u8>", "()"}));

  auto tuple = item("struct T(pub i32, &'static str);");
  FieldRefs unnamed = unnamed_to_vec(tuple.data.as_struct()->fields);
  ASSERT_EQ(unnamed.size(), 2u);
  EXPECT_EQ(lang::to_string(*get_field_types(unnamed)[1]), "&'static str");

  EXPECT_TRUE(named_to_vec(item("struct E {}").data.as_struct()->fields).empty());
  EXPECT_TRUE(unnamed_to_vec(item("struct E();").data.as_struct()->fields).empty());
  EXPECT_TRUE(get_field_types({}).empty());
}

}  // namespace
}  // namespace quenzel::utils
