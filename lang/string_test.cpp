#include "lang/string.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace quenzel::lang {
namespace {

TEST(String, GrowsPastInlineRoomAndKeepsItsBytes) {
  String s;
  std::string expected;
  for (int i = 0; i < 100; ++i) {
    char c = static_cast<char>('a' + i % 26);
    s.push_back(c);
    expected.push_back(c);
    ASSERT_EQ(std::string(s), expected);
    ASSERT_EQ(s.c_str()[s.size()], '\0');
  }
  String copy = s;
  String moved = static_cast<String&&>(s);
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(copy, moved);
  s = "short";
  EXPECT_EQ(s, "short");
  s = moved;
  EXPECT_EQ(std::string(s), expected);
}

TEST(String, AppendAndAssignFromItsOwnBytes) {
  for (const char* start : {"abc", "abcdefghijklmno"}) {  // inline, then at the edge of growing
    String s = start;
    s.append(Str(s));
    EXPECT_EQ(std::string(s), std::string(start) + start);
    s = Str(s).substr(1, 3);
    EXPECT_EQ(std::string(s), (std::string(start) + start).substr(1, 3));
  }
  String long_text(std::string(40, 'x'));
  long_text += Str(long_text).substr(0, 30);
  EXPECT_EQ(long_text, std::string(70, 'x'));
}

TEST(String, EditsMatchTheStandardString) {
  String s = "quenzel";
  s.resize(9, '!');
  EXPECT_EQ(s, "quenzel!!");
  s.resize(2);
  EXPECT_EQ(s + 'x' + "yz" + String("w"), "quxyzw");
  EXPECT_EQ("<" + s + ">", "<qu>");
  EXPECT_EQ(Str("a") + Str("b"), "ab");
}

TEST(Str, SearchesMatchTheStandardView) {
  std::string_view text = "a::b::c";
  Str s = text;
  for (std::string_view part : {"::", "a", "c", "x", "", "b::c", "a::b::c::"}) {
    for (std::size_t pos : {std::size_t{0}, std::size_t{1}, std::size_t{4}, std::size_t{7}, std::size_t{9}, Str::npos}) {
      EXPECT_EQ(s.find(Str(part), pos == Str::npos ? 0 : pos), text.find(part, pos == Str::npos ? 0 : pos))
          << part << " " << pos;
    }
  }
  for (std::size_t pos : {std::size_t{0}, std::size_t{3}, std::size_t{6}, Str::npos}) {
    EXPECT_EQ(s.rfind(':', pos), text.rfind(':', pos));
    EXPECT_EQ(s.find(':', pos == Str::npos ? 7 : pos), text.find(':', pos == Str::npos ? 7 : pos));
  }
  EXPECT_EQ(s.find_first_of("bc"), 3u);
  EXPECT_EQ(s.find_first_not_of("a:"), 3u);
  EXPECT_EQ(s.substr(9), "");  // past the end: empty, not a throw
  EXPECT_TRUE(s.starts_with("a::") && !s.starts_with("a::b::c::"));
  EXPECT_LT(Str("ab"), Str("abc"));
  EXPECT_LT(Str("abc"), Str("abd"));
  EXPECT_EQ(Str("").compare(Str()), 0);
}

TEST(String, Decimal) {
  EXPECT_EQ(to_decimal(0), "0");
  EXPECT_EQ(to_decimal(18446744073709551615ull), "18446744073709551615");
  String numbered = "field_";
  append_decimal(numbered, 42);
  EXPECT_EQ(numbered, "field_42");
}

}  // namespace
}  // namespace quenzel::lang
