#include "src/utils/text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quenzel::utils {
namespace {

// The direct path must write what Literal::string writes, wherever in a
// run of eight bytes a character to escape stands.
TEST(StringLiteral, AsLiteralStringEscapes) {
  const std::string specials[] = {"\"", "\\", "\n", "\t", "\x1f", "\x7f", "\xc3\xa9", "\xcc\x81", "'", "~", " "};
  for (const std::string& special : specials) {
    for (std::size_t at = 0; at < 17; ++at) {
      std::string text(17, 'a');
      text.replace(at, 1, special);
      const lang::Str head(text.data(), at / 2), tail(text.data() + at / 2, text.size() - at / 2);
      EXPECT_EQ(string_literal({head, tail}).text(), lang::Literal::string(text).text()) << text;
    }
  }
  const std::string long_text(700, 'x');
  EXPECT_EQ(string_literal({long_text, "\n"}).text(), lang::Literal::string(long_text + "\n").text());
  EXPECT_EQ(string_literal({}).text(), "\"\"");
}

}  // namespace
}  // namespace quenzel::utils
