#include "src/try_unwrap/expand.hpp"

#include "lang/panic.hpp"
#include "lang/quote.hpp"
#include "lang/string.hpp"
#include "src/utils/state.hpp"

namespace quenzel::try_unwrap {

using lang::Ident;
using lang::TokenStream;

TokenStream failed_block(const utils::State& state, const Ident& enum_ident, const Ident& method) {
  lang::Vec<TokenStream> arms;
  static const lang::TokenTemplate arm(
      "val @ #e::#v #rest => quenzel::core::result::Result::Err("
      "quenzel::TryUnwrapError::<_>::new(val, stringify!(#e), stringify!(#v), stringify!(#method), ))");
  for (const utils::State& vs : state.variant_states)
    arms.push_back(arm.expand({{"e", enum_ident},
                               {"v", vs.variant->ident},
                               {"rest", utils::rest_pattern(vs.variant->fields)},
                               {"method", method}}));
  return lang::quote("match val { #(#a),* }", {{"a", arms}});
}

lang::SyntaxResult<TokenStream> expand(const lang::ItemDefinition& input, lang::Str trait_name) {
  const unwrap::Family family{
      "try_unwrap",
      "TryUnwrap can only be derived for enums",
      "try_unwrap_",
      {"Attempts to unwrap this value to the `{}` variant.\n",
       "Attempts to unwrap this reference to the `{}` variant.\n",
       "Attempts to unwrap this mutable reference to the `{}` variant.\n"},
      "#[inline] #[track_caller] #[doc = #doc] "
      "#[doc = \"Returns a [TryUnwrapError] with the original value if this value is of any other type.\"] "
      "pub fn #name(#recv) -> quenzel::core::result::Result<(#(#prefix #types),*), "
      "quenzel::TryUnwrapError<#prefix Self>> { "
      "  match self { #e::#v #pat => quenzel::core::result::Result::Ok(#ret), val @ _ => #failed, } "
      "}",
      failed_block};
  return unwrap::expand_family(input, trait_name, family);
}

}  // namespace quenzel::try_unwrap
