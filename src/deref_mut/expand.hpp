// `#[derive(DerefMut)]`: the `Deref` expansion with mutable references,
// the `deref_mut` attribute and no `Target`.
#pragma once

#include "lang/string.hpp"
#include "lang/syntax/item.hpp"

namespace quenzel::deref_mut {

lang::SyntaxResult<lang::TokenStream> expand(const lang::ItemDefinition& input, lang::Str trait_name);
lang::SyntaxResult<lang::TokenStream> expand_struct(const lang::ItemDefinition& input, lang::Str trait_name);
lang::SyntaxResult<lang::TokenStream> expand_enum(const lang::ItemDefinition& input, lang::Str trait_name);

}  // namespace quenzel::deref_mut
