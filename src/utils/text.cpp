#include "src/utils/text.hpp"

namespace quenzel::utils {

lang::String concat(std::initializer_list<lang::Str> parts) {
  std::size_t size = 0;
  for (lang::Str part : parts) size += part.size();
  lang::String out;
  out.reserve(size);
  for (lang::Str part : parts) out += part;
  return out;
}

lang::Literal string_literal(std::initializer_list<lang::Str> parts) {
  char buf[512];
  std::size_t n = 0;
  buf[n++] = '"';
  for (lang::Str part : parts) {
    if (part.size() * 2 + 1 > sizeof buf - n) return lang::Literal::string(concat(parts));
    for (char c : part) {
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
