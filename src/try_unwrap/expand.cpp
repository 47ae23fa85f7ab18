#include "src/try_unwrap/expand.hpp"

#include "lang/panic.hpp"
#include "lang/quote.hpp"
#include "lang/string.hpp"
#include "src/utils/state.hpp"

namespace quenzel::try_unwrap {

using lang::Ident;
using lang::TokenStream;

TokenStream failed_block(const unwrap::VariantPatterns& variants, const Ident& enum_ident, const Ident& method) {
  static const lang::TokenTemplate block(
      "match val { #(val @ #e::#v #rest => quenzel::core::result::Result::Err("
      "quenzel::TryUnwrapError::<_>::new(val, stringify! #se, stringify! #sv, stringify! #sm, ))),* }");
  return block.expand({{"e", enum_ident},
                       {"v", variants.idents},
                       {"rest", variants.rests},
                       {"se", unwrap::stringify_argument(enum_ident)},
                       {"sv", variants.stringified},
                       {"sm", unwrap::stringify_argument(method)}});
}

TokenStream failed_block(const utils::State& state, const Ident& enum_ident, const Ident& method) {
  return try_unwrap::failed_block(unwrap::variant_patterns(state, true), enum_ident, method);
}

lang::SyntaxResult<TokenStream> expand(const lang::ItemDefinition& input, lang::Str trait_name) {
  static const lang::TokenTemplate method(
      "#[inline] #[track_caller] #[doc = #doc] "
      "#[doc = \"Returns a [TryUnwrapError] with the original value if this value is of any other type.\"] "
      "pub fn #name(#recv) -> quenzel::core::result::Result<(#(#prefix #types),*), "
      "quenzel::TryUnwrapError<#prefix Self>> { "
      "  match self { #e::#v #pat => quenzel::core::result::Result::Ok(#ret), val @ _ => #failed, } "
      "}");
  const unwrap::Family family{
      "try_unwrap",
      "TryUnwrap can only be derived for enums",
      "try_unwrap_",
      {"Attempts to unwrap this value to the `{}` variant.\n",
       "Attempts to unwrap this reference to the `{}` variant.\n",
       "Attempts to unwrap this mutable reference to the `{}` variant.\n"},
      method,
      failed_block,
      true};
  return unwrap::expand_family(input, trait_name, family);
}

}  // namespace quenzel::try_unwrap
