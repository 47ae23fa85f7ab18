// The `AsMut` entry: `as::expand` with `as_mut` and mutable references.
#pragma once

#include <string_view>

#include "lang/syntax/item.hpp"

namespace quenzel::as::mut {

lang::SyntaxResult<lang::TokenStream> expand(const lang::ItemDefinition& input, std::string_view trait_name);

}  // namespace quenzel::as::mut
