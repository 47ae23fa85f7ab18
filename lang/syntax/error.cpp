#include "lang/syntax/error.hpp"

namespace quenzel::lang {

SyntaxError::SyntaxError(Span span, String message) : data_(new Data{std::move(message), span, span}) {}
SyntaxError::SyntaxError(Span start, Span end, String message)
    : data_(new Data{std::move(message), start, end}) {}
SyntaxError::SyntaxError(const SyntaxError& other) : data_(other.data_ ? new Data(*other.data_) : nullptr) {}
SyntaxError& SyntaxError::operator=(const SyntaxError& other) {
  if (this != &other) {
    SyntaxError copy(other);
    std::swap(data_, copy.data_);
  }
  return *this;
}
void SyntaxError::release(Data* data) noexcept { delete data; }

const String& SyntaxError::message() const {
  static const String none;
  return data_ ? data_->message : none;
}

SyntaxError SyntaxError::spanned_tokens(const TokenStream& tokens, String message) {
  if (tokens.empty()) return SyntaxError(Span::call_site(), std::move(message));
  return SyntaxError(tokens[0].span(), tokens[tokens.size() - 1].span(), std::move(message));
}

TokenStream SyntaxError::to_compile_error() const {
  TokenStream out;
  out.reserve(8);
  const Span first = start(), last = end();
  out.push(Punct(':', Spacing::Joint, first));
  out.push(Punct(':', Spacing::Alone, first));
  out.push(Ident("core", first));
  out.push(Punct(':', Spacing::Joint, first));
  out.push(Punct(':', Spacing::Alone, first));
  out.push(Ident("compile_error", first));
  out.push(Punct('!', Spacing::Alone, first));
  TokenStream text;
  text.push(Literal::string(message(), last));
  out.push(Group(Delimiter::Brace, std::move(text), last));
  return out;
}

String SyntaxError::debug() const {
  // A string literal's escaping is the Debug form of a string.
  return "Error(" + String(Literal::string(message()).text()) + ")";
}

}  // namespace quenzel::lang
