#include "lang/case.hpp"

#include <gtest/gtest.h>

namespace quenzel::lang {
namespace {

TEST(ApplyCase, EveryCase) {
  struct Case {
    LetterCase letter_case;
    std::string_view foo_bar, snake_words;
  };
  const Case cases[] = {
      {LetterCase::Lower, "foobar", "foobarbaz"},
      {LetterCase::Upper, "FOOBAR", "FOOBARBAZ"},
      {LetterCase::Pascal, "FooBar", "FooBarBaz"},
      {LetterCase::Camel, "fooBar", "fooBarBaz"},
      {LetterCase::Snake, "foo_bar", "foo_bar_baz"},
      {LetterCase::ScreamingSnake, "FOO_BAR", "FOO_BAR_BAZ"},
      {LetterCase::Kebab, "foo-bar", "foo-bar-baz"},
      {LetterCase::ScreamingKebab, "FOO-BAR", "FOO-BAR-BAZ"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(apply_case("FooBar", c.letter_case), c.foo_bar);
    EXPECT_EQ(apply_case("foo_Bar-BAZ", c.letter_case), c.snake_words);
  }
}

TEST(ApplyCase, WordSplit) {
  using enum LetterCase;
  struct Case {
    std::string_view name;
    LetterCase letter_case;
    std::string_view expected;
  };
  const Case cases[] = {
      // Runs of capitals give up their last letter to a following lower-case word.
      {"XMLParser", Snake, "xml_parser"},
      {"HTTPServer2Go", Snake, "http_server_2_go"},
      {"ABc", Snake, "a_bc"},
      {"aBC", Snake, "a_bc"},
      {"ABC", Snake, "abc"},
      {"FOO_BAR", Camel, "fooBar"},
      // ASCII digits are words of their own.
      {"V2", Snake, "v_2"},
      {"Foo2Bar", Snake, "foo_2_bar"},
      {"abc123def", Kebab, "abc-123-def"},
      {"1A", Snake, "1_a"},
      {"foo_2", Pascal, "Foo2"},
      // Delimiters are dropped, and each one ends a word, even an empty one.
      {"foo__bar", Snake, "foo__bar"},
      {"foo__bar", Pascal, "FooBar"},
      {"foo-_ bar", Kebab, "foo---bar"},
      {"_foo", Snake, "_foo"},
      {"foo_", Kebab, "foo-"},
      {"_foo_bar", Camel, "FooBar"},  // the empty first word is the lower-case one
      {"_", ScreamingSnake, "_"},
      {"", Snake, ""},
      // Other ASCII is uncased and cuts nothing.
      {"foo.Bar", Snake, "foo.bar"},
      {"a.1", Kebab, "a.1"},
      // Non-ASCII letters are cased by their full mappings.
      {"CaféÉclair", Snake, "café_éclair"},
      {"CaféÉclair", ScreamingKebab, "CAFÉ-ÉCLAIR"},
      {"ΑλφαΒήτα", Snake, "αλφα_βήτα"},
      {"ΑλφαΒήτα", Upper, "ΑΛΦΑΒΉΤΑ"},
      {"ПриветМир", Kebab, "привет-мир"},
      {"ПриветМир", Camel, "приветМир"},
      {"GroßeStraße", ScreamingSnake, "GROSSE_STRASSE"},
      {"GroßeStraße", Snake, "große_straße"},
      {"ßFoo", Pascal, "SSFoo"},  // ß is lower case; its capital is two letters
      // A letter with a combining mark is one cluster, cased as a whole.
      {"Cafe\u0301Noir", Snake, "cafe\u0301_noir"},
      {"fooE\u0301clair", Snake, "foo_e\u0301clair"},
      {"e\u0301clair", Pascal, "E\u0301clair"},
      // A capital changes the first character only, not the rest of its
      // cluster: U+0345 would uppercase to `Ι`.
      {"\u03b1\u0345\u03b2", Pascal, "\u0391\u0345\u03b2"},
      {"foo_\u03b1\u0345", Camel, "foo\u0391\u0345"},
      {"\u03b1\u0345\u03b2", ScreamingSnake, "\u0391\u0399\u0392"},
      // Digits next to non-ASCII letters cut; other digits and uncased text do not.
      {"Étape2Été", Snake, "étape_2_été"},
      {"Ω2", Snake, "ω_2"},
      {"Foo\u0663Bar", Snake, "foo\u0663bar"},  // Arabic-Indic digit three
      {"Foo中Bar", Snake, "foo中bar"},
      {"中文Name", Snake, "中文name"},
      // ǅ is titlecase: neither upper nor lower, so no cut around it.
      {"aǅb", Snake, "aǆb"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(apply_case(c.name, c.letter_case), c.expected)
        << c.name << " in case " << static_cast<int>(c.letter_case);
  }
}

// Only printable ASCII takes the direct path; the rest is left to the tables.
TEST(ApplyCase, AsciiPathRefusesTheRest) {
  char out[16];
  EXPECT_EQ(apply_case_ascii("caf\xc3\xa9", LetterCase::Snake, out), Str::npos);
  EXPECT_EQ(apply_case_ascii("a\r\nB", LetterCase::Snake, out), Str::npos);
  EXPECT_EQ(apply_case("a\r\nB", LetterCase::Snake), "a\r\nb");
  const std::size_t n = apply_case_ascii("XMLParser", LetterCase::ScreamingKebab, out);
  EXPECT_EQ(Str(out, n), "XML-PARSER");
}

}  // namespace
}  // namespace quenzel::lang
