#include "src/is_variant/expand.hpp"

#include "lang/panic.hpp"
#include "lang/quote.hpp"
#include "src/utils/state.hpp"

namespace quenzel::is_variant {

lang::SyntaxResult<lang::TokenStream> expand(const lang::ItemDefinition& input, lang::Str trait_name) {
  static const utils::AttrParams allowed = utils::AttrParams::new_({"ignore"});  // read only
  QZ_TRY(state, utils::State::with_attr_params(input, trait_name, "is_variant", allowed));
  if (state.derive_type != utils::DeriveType::Enum) lang::panic("IsVariant can only be derived for enums");

  static const lang::TokenTemplate method(
      "#[doc = \"Returns `true` if this value is of type `\"] "
      "#[doc = stringify!(#v)] "
      "#[doc = \"`. Returns `false` otherwise\"] "
      "#[inline] #[must_use] "
      "pub const fn #name(&self) -> bool { quenzel::core::matches!(self, #e::#v #shape) }");
  lang::TokenStream methods;
  const lang::Vec<const utils::State*> enabled = state.enabled_variant_states();
  for (const utils::State* vs : enabled) {
    const lang::VariantDefinition& v = *vs->variant;
    method.expand_into(methods, {{"v", v.ident},
                                 {"name", utils::variant_method_name("is_", v.ident)},
                                 {"e", input.ident},
                                 {"shape", utils::rest_pattern(v.fields)}});
    // Every method has as many trees: room for all at once, and a place
    // where the impl's body group keeps its block.
    if (vs == enabled[0]) methods.reserve(methods.size() * enabled.size() + 1);
  }
  return utils::inherent_impl(input, std::move(methods));
}

}  // namespace quenzel::is_variant
