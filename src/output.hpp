// Turns what an expansion returns into the tokens handed back to the compiler.
#pragma once

#include "lang/syntax/error.hpp"
#include "lang/tokens.hpp"

namespace quenzel {

struct Output {
  // Generated tokens go back unchanged.
  static lang::TokenStream process(lang::TokenStream tokens) { return tokens; }
  // An error becomes `::core::compile_error! { "<message>" }` alone: the
  // path and `!` carry its start span, the braces and the literal its end span.
  static lang::TokenStream process(lang::SyntaxResult<lang::TokenStream> result) {
    if (result) return std::move(result).value();
    return result.error().to_compile_error();
  }
};

}  // namespace quenzel
