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
  char raw[512];
  std::size_t n = 0;
  for (lang::Str part : parts) {
    if (part.size() > sizeof raw - n) return lang::Literal::string(concat(parts));
    lang::copy_short(raw + n, part.data(), part.size());
    n += part.size();
  }
  char out[2 * sizeof raw + 2];
  std::size_t m = 0;
  out[m++] = '"';
  for (std::size_t i = 0; i < n;) {
    // Eight plain bytes at a time where they are, else one.
    std::uint64_t w;
    if (n - i >= 8 && (__builtin_memcpy(&w, raw + i, 8), !any_special(w))) {
      __builtin_memcpy(out + m, &w, 8);
      i += 8, m += 8;
      continue;
    }
    char c = raw[i++];
    if (c == '"' || c == '\\') {
      out[m++] = '\\';
    } else if (c == '\n') {
      out[m++] = '\\';
      c = 'n';
    } else if (c < 0x20 || c > 0x7e) {
      return lang::Literal::string(lang::Str(raw, n));
    }
    out[m++] = c;
  }
  out[m++] = '"';
  return lang::Literal(lang::Str(out, m));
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
