// `#[derive(IsVariant)]`: an `is_*` method per enabled variant of an enum.
#pragma once

#include <string_view>

#include "lang/syntax/item.hpp"

namespace quenzel::is_variant {

lang::SyntaxResult<lang::TokenStream> expand(const lang::ItemDefinition& input, std::string_view trait_name);

}  // namespace quenzel::is_variant
