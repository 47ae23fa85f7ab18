/*
 * Builds message and identifier text from pieces: the plain builders reserve the final size before
 * appending, while lists go through Joined, which places the separators for per_field and both
 * join overloads.
 */
#include "src/utils/text.hpp"

namespace quenzel::utils {

std::string concat(std::initializer_list<std::string_view> parts) {
  std::size_t size = 0;
  for (std::string_view part : parts) size += part.size();
  std::string out;
  out.reserve(size);
  for (std::string_view part : parts) out += part;
  return out;
}

lang::SyntaxError error_over_tokens(const lang::TokenStream& tokens, std::string message) {
  return lang::SyntaxError::over(tokens, std::move(message));
}

std::string numbered(std::string_view prefix, std::size_t n) {
  char digits[20];
  std::size_t count = 0;
  // Digits come out lowest first, so 120 is stored as 0, 2, 1 and copied backwards. Testing at the
  // end gives "0" for zero; 20 places hold the largest 64-bit value.
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  std::string out;
  out.reserve(prefix.size() + count);
  out += prefix;
  while (count != 0) out += digits[--count];
  return out;
}

void Joined::add(std::string_view text) {
  // A flag, not a test for empty text, so an empty first piece still counts: "" then "a" gives ",
  // a".
  if (any_) text_ += ", ";
  text_ += text;
  any_ = true;
}

std::string per_field(std::string_view text, std::size_t fields) {
  if (fields <= 1) return std::string(text);
  Joined each;
  for (std::size_t i = 0; i < fields; ++i) each.add(text);
  return concat({"(", each.text(), ")"});
}

namespace {

template <class Text>
std::string join_texts(std::span<const Text> parts) {
  Joined out;
  for (const Text& part : parts) out.add(part);
  return out.text();
}

}  // namespace

std::string join(std::span<const std::string> parts) { return join_texts(parts); }
std::string join(std::span<const std::string_view> parts) { return join_texts(parts); }

}  // namespace quenzel::utils
