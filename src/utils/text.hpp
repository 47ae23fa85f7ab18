// Messages joined from pieces in one out-of-line call: they are built only on
// error paths, where an inlined chain of lang::String additions costs much
// code at every site for no speed.
#pragma once

#include <cstddef>
#include <initializer_list>

#include "lang/string.hpp"
#include "lang/syntax/error.hpp"

namespace quenzel::utils {

lang::String concat(std::initializer_list<lang::Str> parts);

// `Literal::string` of the parts joined, written directly where they are
// printable ASCII and line feeds: the derives' generated docs and messages,
// which would otherwise be escaped a character at a time.
lang::Literal string_literal(std::initializer_list<lang::Str> parts);

// `prefix` and `n` in decimal (`_0`, `__FromT1`, ...): one out-of-line call
// for what std::to_string and an addition inline at every site.
lang::String numbered(lang::Str prefix, std::size_t n);

// SyntaxError::over through one out-of-line body for every kind of node,
// rather than the template's whole body in each unit for each kind.
lang::SyntaxError error_over_tokens(const lang::TokenStream& tokens, lang::String message);
template <lang::ToTokens T>
lang::SyntaxError error_over(const T& node, lang::String message) {
  return error_over_tokens(lang::to_token_stream(node), std::move(message));
}

// Texts joined with ", " as they are added, for messages that would
// otherwise collect them in a vector of strings first.
class Joined {
 public:
  void add(lang::Str text);
  const lang::String& text() const { return text_; }

 private:
  lang::String text_;
  bool any_ = false;
};

// `text` alone for at most one field, else "(text, text, ...)" once per
// field: a listed type of the retired forms stands for each field.
lang::String per_field(lang::Str text, std::size_t fields);

// The parts with ", " between them.
lang::String join(lang::Slice<lang::String> parts);
lang::String join(lang::Slice<lang::Str> parts);

}  // namespace quenzel::utils
