#include "lang/syntax/error.hpp"

namespace quenzel::lang {

SyntaxError SyntaxError::spanned_tokens(const TokenStream& tokens, std::string message) {
  if (tokens.empty()) return SyntaxError(Span::call_site(), std::move(message));
  return SyntaxError(tokens[0].span(), tokens[tokens.size() - 1].span(), std::move(message));
}

TokenStream SyntaxError::to_compile_error() const {
  TokenStream out;
  out.reserve(8);
  out.push(Punct(':', Spacing::Joint, start_));
  out.push(Punct(':', Spacing::Alone, start_));
  out.push(Ident("core", start_));
  out.push(Punct(':', Spacing::Joint, start_));
  out.push(Punct(':', Spacing::Alone, start_));
  out.push(Ident("compile_error", start_));
  out.push(Punct('!', Spacing::Alone, start_));
  TokenStream message;
  message.push(Literal::string(message_, end_));
  out.push(Group(Delimiter::Brace, std::move(message), end_));
  return out;
}

std::string SyntaxError::debug() const {
  // A string literal's escaping is the Debug form of a string.
  return "Error(" + Literal::string(message_).text() + ")";
}

}  // namespace quenzel::lang
