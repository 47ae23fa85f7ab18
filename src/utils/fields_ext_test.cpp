#include "src/utils/fields_ext.hpp"

#include <gtest/gtest.h>

#include <string>

#include "lang/lexer.hpp"
#include "lang/vec.hpp"

namespace quenzel::utils::fields_ext {
namespace {

struct Case {
  std::size_t fields;
  const char* type;
  // The texts of the yielded types, or the error message.
  lang::Vec<std::string> yields;
  // Null means that success is expected; `yields` may then still be empty, as for `()` with one
  // field.
  const char* error = nullptr;
};

TEST(FieldsExt, ValidatesListedTypeAgainstFieldCount) {
  const Case cases[] = {
      {2, "i32", {}, "expected tuple: `(i32, _)`"},
      {4, "i32", {}, "expected tuple: `(i32, _, _, _)`"},
      {2, "(String)", {}, "expected tuple: `((String), _)`"},
      {2, "Vec<String>", {}, "expected tuple: `(Vec<String>, _)`"},
      {3, "(i32, i32)", {},
       "wrong tuple length: expected 3, found 2. Consider adding 1 more type: `(i32, i32, _)`"},
      {4, "(i32,)", {},
       "wrong tuple length: expected 4, found 1. Consider adding 3 more types: `(i32, _, _, _)`"},
      {2, "()", {}, "wrong tuple length: expected 2, found 0. Consider adding 2 more types: `(_, _)`"},
      {2, "(bool, char, i32, String)", {},
       "wrong tuple length: expected 2, found 4. Consider removing last 2 types: `(bool, char)`"},
      {2, "(bool, char, i32)", {},
       "wrong tuple length: expected 2, found 3. Consider removing last 1 type: `(bool, char)`"},
      {2, "(i32, String)", {"i32", "String"}},
      {2, "(&'a str, [u8; 4],)", {"&'a str", "[u8; 4]"}},
      {1, "String", {"String"}},
      {0, "String", {"String"}},
      {1, "(i32, i32)", {"i32", "i32"}},
      {1, "()", {}},
      {0, "(i32,)", {"i32"}},
      {1, "(String)", {"(String)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fields) + " fields, " + c.type);
    lang::LexResult lexed = lang::lex(c.type);
    auto ty = lang::parse_complete<lang::SyntaxType>(lexed.tokens);
    ASSERT_TRUE(ty);
    auto result = FieldsExt::validate_type_for(c.fields, *ty);
    if (c.error) {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().message(), c.error);
      // The error spans the listed type as one span, its first token's
      // joined with its last token's.
      const lang::Span joined = lexed.tokens[0].span().join(lexed.tokens.trees().back().span());
      EXPECT_EQ(result.error().start(), joined);
      EXPECT_EQ(result.error().end(), joined);
      continue;
    }
    ASSERT_TRUE(result) << result.error().message();
    lang::Vec<std::string> texts;
    for (const lang::SyntaxType& t : *result) texts.push_back(lang::to_string(t));
    EXPECT_EQ(texts, c.yields);
  }
}

TEST(FieldsExt, CountsFieldListsAndTypeLists) {
  lang::LexResult lexed = lang::lex("struct S { a: i32, b: u8, c: () }");
  auto item = lang::parse_item(lexed.tokens);
  ASSERT_TRUE(item);
  const lang::FieldList& fields = item->data.as_struct()->fields;
  lang::LexResult tuple = lang::lex("(i32, u8)");
  auto ty = lang::parse_complete<lang::SyntaxType>(tuple.tokens);
  ASSERT_TRUE(ty);
  auto by_fields = FieldsExt::validate_type(fields, *ty);
  ASSERT_FALSE(by_fields);
  lang::Vec<const lang::SyntaxType*> two{&fields.fields[0].ty, &fields.fields[1].ty};
  auto by_types = FieldsExt::validate_type(two, *ty);
  ASSERT_TRUE(by_types);
  EXPECT_EQ(by_types->size(), 2u);
}

}  // namespace
}  // namespace quenzel::utils::fields_ext
