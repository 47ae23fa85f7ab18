// `#[derive(Deref)]`, and the expansion it shares with `#[derive(DerefMut)]`:
// an item dereferences to its one enabled field (each enabled variant's,
// for an enum), or through it when the field is forwarded.
#pragma once

#include "lang/string.hpp"
#include "lang/syntax/item.hpp"

namespace quenzel::deref {

lang::SyntaxResult<lang::TokenStream> expand(const lang::ItemDefinition& input, lang::Str trait_name);
lang::SyntaxResult<lang::TokenStream> expand_struct(const lang::ItemDefinition& input, lang::Str trait_name);
lang::SyntaxResult<lang::TokenStream> expand_enum(const lang::ItemDefinition& input, lang::Str trait_name);

// What `DerefMut` differs in.
enum class Mutability { Shared, Mutable };

lang::SyntaxResult<lang::TokenStream> expand_with(const lang::ItemDefinition& input, lang::Str trait_name,
                                                  Mutability mutability);
lang::SyntaxResult<lang::TokenStream> expand_struct_with(const lang::ItemDefinition& input, lang::Str trait_name,
                                                         Mutability mutability);
lang::SyntaxResult<lang::TokenStream> expand_enum_with(const lang::ItemDefinition& input, lang::Str trait_name,
                                                       Mutability mutability);

}  // namespace quenzel::deref
