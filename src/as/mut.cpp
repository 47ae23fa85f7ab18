#include "src/as/mut.hpp"

#include "lang/quote.hpp"
#include "src/as/expand.hpp"

namespace quenzel::as::mut {

lang::SyntaxResult<lang::TokenStream> expand(const lang::ItemDefinition& input, lang::Str trait_name) {
  const lang::Ident trait_ident = lang::format_identifier(trait_name);
  const lang::Ident method_ident = lang::format_identifier("as_mut");
  const lang::Optional<lang::Ident> mut_token = lang::format_identifier("mut");
  return as::expand(input, {trait_ident, method_ident, mut_token});
}

}  // namespace quenzel::as::mut
