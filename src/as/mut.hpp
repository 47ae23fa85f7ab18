// The `AsMut` entry: `as::expand` with `as_mut` and mutable references.
#pragma once

#include "lang/string.hpp"
#include "lang/syntax/item.hpp"

namespace quenzel::as::mut {

lang::SyntaxResult<lang::TokenStream> expand(const lang::ItemDefinition& input, lang::Str trait_name);

}  // namespace quenzel::as::mut
