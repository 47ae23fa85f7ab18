// Messages joined from pieces in one out-of-line call: they are built only on
// error paths, where an inlined chain of std::string additions costs much
// code at every site for no speed.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "lang/syntax/error.hpp"

namespace quenzel::utils {

std::string concat(std::initializer_list<std::string_view> parts);

// `prefix` and `n` in decimal (`_0`, `__FromT1`, ...): one out-of-line call
// for what std::to_string and an addition inline at every site.
std::string numbered(std::string_view prefix, std::size_t n);

// SyntaxError::over through one out-of-line body for every kind of node,
// rather than the template's whole body in each unit for each kind.
lang::SyntaxError error_over_tokens(const lang::TokenStream& tokens, std::string message);
template <lang::ToTokens T>
lang::SyntaxError error_over(const T& node, std::string message) {
  return error_over_tokens(lang::to_token_stream(node), std::move(message));
}

// Texts joined with ", " as they are added, for messages that would
// otherwise collect them in a vector of strings first.
class Joined {
 public:
  void add(std::string_view text);
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  bool any_ = false;
};

// `text` alone for at most one field, else "(text, text, ...)" once per
// field: a listed type of the retired forms stands for each field.
std::string per_field(std::string_view text, std::size_t fields);

// The parts with ", " between them.
std::string join(std::span<const std::string> parts);
std::string join(std::span<const std::string_view> parts);

}  // namespace quenzel::utils
