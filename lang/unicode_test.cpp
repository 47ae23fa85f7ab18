#include "lang/unicode.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "lang/vec.hpp"

namespace quenzel::lang::unicode {
namespace {

TEST(Unicode, XidClasses) {
  struct Case {
    char32_t c;
    bool start, cont;
  };
  const Case cases[] = {
      {U'a', true, true},
      {U'Z', true, true},
      {U'_', false, true},
      {U'0', false, true},
      {U'$', false, false},
      {U' ', false, false},
      {U'\u00E9', true, true},        // é
      {U'\u00B7', false, true},       // middle dot: continue only
      {U'\u0301', false, true},       // combining acute accent
      {U'\u0663', false, true},       // Arabic-Indic digit three
      {U'\u4E2D', true, true},        // CJK ideograph
      {U'\u03A9', true, true},        // Ω
      {U'\u2118', true, true},        // ℘: Other_ID_Start
      {U'\u309B', false, false},      // katakana voiced mark: ID_Start but not XID_Start
      {U'\u00D7', false, false},      // ×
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

Vec<char32_t> decode_all(std::string_view text) {
  Vec<char32_t> out;
  for (std::size_t pos = 0; pos < text.size();) out.push_back(decode_utf8(text, pos));
  return out;
}

TEST(Unicode, DecodeUtf8) {
  struct Case {
    std::string_view text;
    Vec<char32_t> scalars;
  };
  const Case cases[] = {
      {"a\u00E9\u4E2D\U0001F600", {U'a', U'\u00E9', U'\u4E2D', U'\U0001F600'}},
      {"\x7F\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF",
       {0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10000, 0x10FFFF}},
      // Each bad byte is one replacement character, then decoding resumes.
      {"\x80x", {0xFFFD, U'x'}},
      {"\xC3", {0xFFFD}},                                      // truncated
      {"\xE4\xB8", {0xFFFD, 0xFFFD}},                          // truncated
      {"\xC0\xAF", {0xFFFD, 0xFFFD}},                          // overlong '/'
      {"\xE0\x80\xAF", {0xFFFD, 0xFFFD, 0xFFFD}},              // overlong '/'
      {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},              // surrogate
      {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},  // past U+10FFFF
      {"\xC3x", {0xFFFD, U'x'}},                               // bad continuation
      {"\xFF", {0xFFFD}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_all(c.text), c.scalars) << c.text;
}

TEST(Unicode, AppendUtf8RoundTrips) {
  for (char32_t c :
       {U'a', U'\u00E9', U'\u07FF', U'\u0800', U'\uFFFF', U'\U00010000', U'\U0010FFFF'}) {
    String s;
    append_utf8(s, c);
    std::size_t pos = 0;
    EXPECT_EQ(decode_utf8(s, pos), c);
    EXPECT_EQ(pos, s.size());
  }
  String s;
  append_utf8(s, 0xD800);
  append_utf8(s, 0x110000);
  EXPECT_EQ(s, "\uFFFD\uFFFD");
}

Vec<std::string> clusters(std::string_view text) {
  Vec<std::string> out;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t end = grapheme_end(text, pos);
    out.emplace_back(text.substr(pos, end - pos));
    pos = end;
  }
  return out;
}

TEST(Unicode, GraphemeClusters) {
  struct Case {
    std::string_view text;
    Vec<std::string> clusters;
  };
  const Case cases[] = {
      {"", {}},
      {"ab", {"a", "b"}},
      {"e\u0301x", {"e\u0301", "x"}},  // combining mark
      {"\r\n\n\r", {"\r\n", "\n", "\r"}},
      {"a\u0308\u200D", {"a\u0308\u200D"}},  // Extend and ZWJ attach
      {"\u0915\u093F", {"\u0915\u093F"}},    // spacing mark
      {"\u0600a", {"\u0600a"}},              // prepend
      {"\u1100\u1161\u11A8\uAC00\u11A8", {"\u1100\u1161\u11A8", "\uAC00\u11A8"}},  // Hangul
      {"\U0001F1E9\U0001F1EA\U0001F1EB", {"\U0001F1E9\U0001F1EA", "\U0001F1EB"}},  // flags
      // man ZWJ woman: one emoji; ZWJ then a letter does not join
      {"\U0001F468\u200D\U0001F469", {"\U0001F468\u200D\U0001F469"}},
      {"a\u200D\U0001F469", {"a\u200D", "\U0001F469"}},
      {"\xFF\u0301", {"\xFF\u0301"}},  // an invalid byte is a cluster base like U+FFFD
  };
  for (const Case& c : cases) EXPECT_EQ(clusters(c.text), c.clusters) << c.text;
}

// Runs the Unicode Consortium's own test cases where the database is installed.
TEST(Unicode, GraphemeBreakTestFile) {
  std::ifstream file("/usr/share/unicode/auxiliary/GraphemeBreakTest.txt");
  if (!file) GTEST_SKIP() << "GraphemeBreakTest.txt not installed";
  std::string line;
  int checked = 0;
  while (std::getline(file, line)) {
    line = line.substr(0, line.find('#'));
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    // "÷ 0020 × 0308 ÷": code points with a break (÷) or none (×) between them.
    std::istringstream in(line);
    String text;
    std::string word;
    Vec<std::size_t> expected;
    while (in >> word) {
      if (word == "\u00F7") {
        if (!text.empty()) expected.push_back(text.size());
      } else if (word != "\u00D7") {
        append_utf8(text, static_cast<char32_t>(std::stoul(word, nullptr, 16)));
      }
    }
    Vec<std::size_t> actual;
    for (std::size_t pos = 0; pos < text.size();) actual.push_back(pos = grapheme_end(text, pos));
    EXPECT_EQ(actual, expected) << line;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

std::string lower(std::string_view s) {
  String out;
  append_lower(out, s);
  return out;
}

std::string upper(std::string_view s) {
  String out;
  append_upper(out, s);
  return out;
}

TEST(Unicode, CaseMappings) {
  struct Case {
    std::string_view text, lower, upper;
  };
  const Case cases[] = {
      {"Hello, World 42_-", "hello, world 42_-", "HELLO, WORLD 42_-"},
      {"Élan ÆØÅ", "élan æøå", "ÉLAN ÆØÅ"},
      {"straße", "straße", "STRASSE"},    // ß has no single-letter capital
      {"\u1E9E", "ß", "\u1E9E"},          // capital sharp s
      {"İ", "i\u0307", "İ"},              // unconditional special lowercase
      {"ΣΑΣ σας", "σασ σας", "ΣΑΣ ΣΑΣ"},  // final sigma is contextual: not applied
      {"Привет", "привет", "ПРИВЕТ"},
      {"ﬁ ŉ \u0390", "ﬁ ŉ \u0390", "FI ʼN \u0399\u0308\u0301"},  // multi-character uppercase
      {"ǅ", "ǆ", "Ǆ"},                                           // titlecase digraph
      {"I", "i", "I"},                                           // no Turkish rules
      {"e\u0301", "e\u0301", "E\u0301"},
      {"中文 ٣", "中文 ٣", "中文 ٣"},
      {"\U00010400", "\U00010428", "\U00010400"},  // Deseret, outside the BMP
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lower(c.text), c.lower) << c.text;
    EXPECT_EQ(upper(c.text), c.upper) << c.text;
  }
}

TEST(Unicode, NormalizationFormC) {
  const char* cases[][2] = {
      {"plain_ascii", "plain_ascii"},
      {"Cafe\u0301", "Caf\u00e9"},                // a mark composes with its letter
      {"Caf\u00e9", "Caf\u00e9"},                 // already composed
      {"\u212B", "\u00C5"},                        // a singleton: the Angstrom sign
      {"\u1E0B\u0323", "\u1E0D\u0307"},            // marks reordered, then the lower one composes
      {"q\u0307\u0323", "q\u0323\u0307"},          // reordered, nothing to compose with
      {"\u0958", "\u0915\u093C"},                  // excluded from composition: stays decomposed
      {"\u1100\u1161\u11A8", "\uAC01"},            // Hangul jamo L V T compose arithmetically
      {"\uAC00\u11A8", "\uAC01"},
      {"\u0301e", "\u0301e"},                       // a mark with no starter before it
      {"a\u0328\u0301", "\u0105\u0301"},          // the first mark that composes, the second blocked by none
  };
  for (auto& [text, nfc] : cases) EXPECT_EQ(to_nfc(text), nfc) << text;
}

TEST(Unicode, MappingChanges) {
  EXPECT_TRUE(lower_changes(U'A'));
  EXPECT_FALSE(lower_changes(U'a'));
  EXPECT_TRUE(upper_changes(U'\u00DF'));  // ß -> SS
  EXPECT_FALSE(lower_changes(U'\u00DF'));
  EXPECT_TRUE(lower_changes(U'\u01C5'));  // ǅ changes both ways
  EXPECT_TRUE(upper_changes(U'\u01C5'));
  EXPECT_FALSE(upper_changes(U'1'));
  EXPECT_FALSE(lower_changes(U'\u4E2D'));
}

}  // namespace
}  // namespace quenzel::lang::unicode
