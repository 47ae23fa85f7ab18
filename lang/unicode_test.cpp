#include "lang/unicode.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace quenzel::lang::unicode {
namespace {

TEST(Unicode, XidClasses) {
  struct Case {
    char32_t c;
    bool start, cont;
  };
  const Case cases[] = {
      {U'a', true, true},      {U'Z', true, true},       {U'_', false, true},
      {U'0', false, true},     {U'$', false, false},     {U' ', false, false},
      {U'\u00E9', true, true},  // é
      {U'\u00B7', false, true},  // middle dot: continue only
      {U'\u0301', false, true},  // combining acute accent
      {U'\u0663', false, true},  // Arabic-Indic digit three
      {U'\u4E2D', true, true},   // CJK ideograph
      {U'\u03A9', true, true},   // Ω
      {U'\u2118', true, true},   // ℘: Other_ID_Start
      {U'\u309B', false, false},  // katakana voiced mark: ID_Start but not XID_Start
      {U'\u00D7', false, false},  // ×
      {U'\U0001F600', false, false},  // emoji
      {U'\U00020000', true, true},    // CJK extension B
      {U'\U000E0100', false, true},   // variation selector 17
      {U'\U0010FFFF', false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_xid_start(c.c), c.start) << std::hex << static_cast<std::uint32_t>(c.c);
    EXPECT_EQ(is_xid_continue(c.c), c.cont) << std::hex << static_cast<std::uint32_t>(c.c);
  }
}

std::vector<char32_t> decode_all(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t pos = 0; pos < text.size();) out.push_back(decode_utf8(text, pos));
  return out;
}

TEST(Unicode, DecodeUtf8) {
  struct Case {
    std::string_view text;
    std::vector<char32_t> scalars;
  };
  const Case cases[] = {
      {"a\u00E9\u4E2D\U0001F600", {U'a', U'\u00E9', U'\u4E2D', U'\U0001F600'}},
      {"\x7F\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF",
       {0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10000, 0x10FFFF}},
      // Each bad byte is one replacement character, then decoding resumes.
      {"\x80x", {0xFFFD, U'x'}},
      {"\xC3", {0xFFFD}},                          // truncated
      {"\xE4\xB8", {0xFFFD, 0xFFFD}},              // truncated
      {"\xC0\xAF", {0xFFFD, 0xFFFD}},              // overlong '/'
      {"\xE0\x80\xAF", {0xFFFD, 0xFFFD, 0xFFFD}},  // overlong '/'
      {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},  // surrogate
      {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},  // past U+10FFFF
      {"\xC3x", {0xFFFD, U'x'}},                   // bad continuation
      {"\xFF", {0xFFFD}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_all(c.text), c.scalars) << c.text;
}

TEST(Unicode, AppendUtf8RoundTrips) {
  for (char32_t c : {U'a', U'\u00E9', U'\u07FF', U'\u0800', U'\uFFFF', U'\U00010000',
                     U'\U0010FFFF'}) {
    std::string s;
    append_utf8(s, c);
    std::size_t pos = 0;
    EXPECT_EQ(decode_utf8(s, pos), c);
    EXPECT_EQ(pos, s.size());
  }
  std::string s;
  append_utf8(s, 0xD800);
  append_utf8(s, 0x110000);
  EXPECT_EQ(s, "\uFFFD\uFFFD");
}

}  // namespace
}  // namespace quenzel::lang::unicode
