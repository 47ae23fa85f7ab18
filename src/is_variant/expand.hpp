// `#[derive(IsVariant)]`: an `is_*` method per enabled variant of an enum.
#pragma once

#include "lang/string.hpp"
#include "lang/syntax/item.hpp"

namespace quenzel::is_variant {

lang::SyntaxResult<lang::TokenStream> expand(const lang::ItemDefinition& input, lang::Str trait_name);

}  // namespace quenzel::is_variant
