#include "src/as/ref.hpp"

#include "lang/quote.hpp"
#include "src/as/expand.hpp"

namespace quenzel::as::ref {

lang::SyntaxResult<lang::TokenStream> expand(const lang::ItemDefinition& input, lang::Str trait_name) {
  const lang::Ident trait_ident = lang::format_identifier(trait_name);
  const lang::Ident method_ident = lang::format_identifier("as_ref");
  const lang::Optional<lang::Ident> mut_token;
  return as::expand(input, {trait_ident, method_ident, mut_token});
}

}  // namespace quenzel::as::ref
