// Rust source text to tokens, exactly as the compiler hands them to a derive.
#pragma once

#include "lang/optional.hpp"
#include "lang/string.hpp"
#include "lang/tokens.hpp"

namespace quenzel::lang {

struct LexError {
  String message;
  std::uint32_t line = 0, column = 0;  // 1-based
};

struct LexResult {
  TokenStream tokens;
  SpanTable spans;  // every token's span id points into this table
  Optional<LexError> error;
};

// Lexes a whole source text. Every token (and each group's whole span and
// both delimiters) gets its own id in the returned span table.
LexResult lex(Str source);

// Lexes text written by the library itself (templates): every token gets
// the call-site span. Malformed text is a bug in the library and ends the
// call in a panic.
TokenStream lex_call_site(Str source);

}  // namespace quenzel::lang
