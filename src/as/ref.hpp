// The `AsRef` entry: `as::expand` with `as_ref` and shared references.
#pragma once

#include <string_view>

#include "lang/syntax/item.hpp"

namespace quenzel::as::ref {

lang::SyntaxResult<lang::TokenStream> expand(const lang::ItemDefinition& input, std::string_view trait_name);

}  // namespace quenzel::as::ref
