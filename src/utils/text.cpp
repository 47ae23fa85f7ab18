#include "src/utils/text.hpp"

#include <cstdint>

namespace quenzel::utils {

lang::String concat(std::initializer_list<lang::Str> parts) {
  std::size_t size = 0;
  for (lang::Str part : parts) size += part.size();
  lang::String out;
  out.reserve(size);
  for (lang::Str part : parts) out += part;
  return out;
}

namespace {

// Whether any of the 8 bytes of `w` needs escaping or is no printable ASCII:
// below 0x20, above 0x7e, `"` or `\`.
bool any_special(std::uint64_t w) {
  constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  const std::uint64_t below = (w - ones * 0x20) & ~w;
  const std::uint64_t above = (w + ones) | w;  // 0x7f and up reach the high bit
  const std::uint64_t quote = w ^ (ones * '"'), backslash = w ^ (ones * '\\');
  return ((below | above | ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash)) & highs) != 0;
}

}  // namespace

lang::Literal string_literal(std::initializer_list<lang::Str> parts) {
  char buf[512];
  std::size_t n = 0;
  buf[n++] = '"';
  for (lang::Str part : parts) {
    if (part.size() * 2 + 1 > sizeof buf - n) return lang::Literal::string(concat(parts));
    const char* p = part.data();
    const char* const end = p + part.size();
    // Eight plain bytes at a time, then the rest one by one.
    for (std::uint64_t w; end - p >= 8 && (__builtin_memcpy(&w, p, 8), !any_special(w)); p += 8, n += 8)
      __builtin_memcpy(buf + n, p, 8);
    for (; p < end; ++p) {
      char c = *p;
      if (c == '"' || c == '\\') {
        buf[n++] = '\\';
      } else if (c == '\n') {
        buf[n++] = '\\';
        c = 'n';
      } else if (c < 0x20 || c > 0x7e) {
        return lang::Literal::string(concat(parts));
      }
      buf[n++] = c;
    }
  }
  buf[n++] = '"';
  return lang::Literal(lang::Str(buf, n));
}

lang::SyntaxError error_over_tokens(const lang::TokenStream& tokens, lang::String message) {
  return lang::SyntaxError::over(tokens, std::move(message));
}

lang::String numbered(lang::Str prefix, std::size_t n) {
  lang::String out(prefix);
  lang::append_decimal(out, n);
  return out;
}

void Joined::add(lang::Str text) {
  if (any_) text_ += ", ";
  text_ += text;
  any_ = true;
}

lang::String per_field(lang::Str text, std::size_t fields) {
  if (fields <= 1) return lang::String(text);
  Joined each;
  for (std::size_t i = 0; i < fields; ++i) each.add(text);
  return concat({"(", each.text(), ")"});
}

namespace {

template <class Text>
lang::String join_texts(lang::Slice<Text> parts) {
  Joined out;
  for (const Text& part : parts) out.add(part);
  return out.text();
}

}  // namespace

lang::String join(lang::Slice<lang::String> parts) { return join_texts(parts); }
lang::String join(lang::Slice<lang::Str> parts) { return join_texts(parts); }

}  // namespace quenzel::utils
