#include "src/deref_mut/expand.hpp"

#include "src/deref/expand.hpp"

namespace quenzel::deref_mut {

using deref::Mutability;

lang::SyntaxResult<lang::TokenStream> expand(const lang::ItemDefinition& input, lang::Str trait_name) {
  return deref::expand_with(input, trait_name, Mutability::Mutable);
}
lang::SyntaxResult<lang::TokenStream> expand_struct(const lang::ItemDefinition& input, lang::Str trait_name) {
  return deref::expand_struct_with(input, trait_name, Mutability::Mutable);
}
lang::SyntaxResult<lang::TokenStream> expand_enum(const lang::ItemDefinition& input, lang::Str trait_name) {
  return deref::expand_enum_with(input, trait_name, Mutability::Mutable);
}

}  // namespace quenzel::deref_mut
