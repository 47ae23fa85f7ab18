// The `AsRef` entry: `as::expand` with `as_ref` and shared references.
#pragma once

#include "lang/string.hpp"
#include "lang/syntax/item.hpp"

namespace quenzel::as::ref {

lang::SyntaxResult<lang::TokenStream> expand(const lang::ItemDefinition& input, lang::Str trait_name);

}  // namespace quenzel::as::ref
