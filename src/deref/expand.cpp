#include "src/deref/expand.hpp"

#include "lang/optional.hpp"
#include "lang/panic.hpp"
#include "lang/quote.hpp"
#include "lang/string.hpp"
#include "lang/vec.hpp"
#include "src/utils/fields.hpp"
#include "src/utils/state.hpp"
#include "src/utils/text.hpp"

namespace quenzel::deref {

using lang::SyntaxResult;
using lang::TokenStream;

namespace {

// The attribute, method and token differences of the two derives.
struct Flavor {
  lang::String attr;
  lang::Ident method;
  lang::Optional<lang::Ident> mut_token;
  bool is_mut;
};

Flavor flavor(lang::Str trait_name, Mutability mutability) {
  if (mutability == Mutability::Mutable)
    return {"deref_mut", lang::format_identifier("deref_mut"), lang::format_identifier("mut"), true};
  lang::String attr(trait_name);
  for (char& c : attr)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return {attr, lang::format_identifier("deref"), lang::nullopt, false};
}

// `generics` may carry predicates added for forwarding and supplies the impl header and where
// clause, while the type arguments come from the item's own generics. `target` may be null for the
// mutable flavor, which does not read it; the shared one needs it.
TokenStream impl(const lang::ItemDefinition& input, const lang::ItemGenerics& generics, const TokenStream& trait_path,
                 const Flavor& f, const TokenStream* target, const TokenStream& body) {
  const lang::SplitGenerics split = generics.split_for_impl();
  const lang::TypeGenerics tg = input.generics.split_for_impl().type_generics;
  // No `type Target` here: `DerefMut` has `Deref` as its supertrait, and `Self::Target` resolves
  // to the type declared there.
  if (f.is_mut)
    return lang::quote(
        "#[allow(deprecated)] #[allow(unreachable_code)] #[automatically_derived] "
        "impl #ig #tp for #ident #tg #wc { #[inline] fn deref_mut(&mut self) -> &mut Self::Target { #body } }",
        {{"ig", split.impl_generics},
         {"tp", trait_path},
         {"ident", input.ident},
         {"tg", tg},
         {"wc", split.where_clause},
         {"body", body}});
  return lang::quote(
      "#[allow(deprecated)] #[allow(unreachable_code)] #[automatically_derived] "
      "impl #ig #tp for #ident #tg #wc { type Target = #target; "
      "#[inline] fn deref(&self) -> &Self::Target { #body } }",
      {{"ig", split.impl_generics},
       {"tp", trait_path},
       {"ident", input.ident},
       {"tg", tg},
       {"wc", split.where_clause},
       {"target", target},
       {"body", body}});
}

}  // namespace

SyntaxResult<TokenStream> expand_with(const lang::ItemDefinition& input, lang::Str trait_name,
                                      Mutability mutability) {
  switch (input.data.kind()) {
    case lang::ItemData::Struct:
      return expand_struct_with(input, trait_name, mutability);
    case lang::ItemData::Enum:
      return expand_enum_with(input, trait_name, mutability);
    case lang::ItemData::Union:
      break;
  }
  lang::panic(utils::concat({"only structs and enums can use `derive(", trait_name, ")`"}));
}

SyntaxResult<TokenStream> expand_struct_with(const lang::ItemDefinition& input, lang::Str trait_name,
                                             Mutability mutability) {
  const Flavor f = flavor(trait_name, mutability);
  QZ_TRY(state, utils::State::with_field_ignore_and_forward(input, trait_name, f.attr));
  const utils::OneFieldData one = state.assert_single_enabled_field();
  const TokenStream& tp = *one.trait_path;
  if (!one.info.forward) {
    const TokenStream target = lang::to_token_stream(*one.field_type);
    return impl(input, input.generics, tp, f, &target,
                lang::quote("& #mut #m", {{"mut", f.mut_token}, {"m", one.member}}));
  }
  const TokenStream target = lang::quote("<#ft as #tp>::Target", {{"ft", *one.field_type}, {"tp", tp}});
  const TokenStream body =
      lang::quote("<#ft as #tp>::#method(& #mut #m)",
                  {{"ft", *one.field_type}, {"tp", tp}, {"method", f.method}, {"mut", f.mut_token}, {"m", one.member}});
  const lang::ItemGenerics generics = utils::add_extra_where_clauses(
      input.generics, lang::quote("where #ft: #tp", {{"ft", *one.field_type}, {"tp", tp}}));
  return impl(input, generics, tp, f, &target, body);
}

SyntaxResult<TokenStream> expand_enum_with(const lang::ItemDefinition& input, lang::Str trait_name,
                                           Mutability mutability) {
  const Flavor f = flavor(trait_name, mutability);
  QZ_TRY(state, utils::State::with_field_ignore_and_forward(input, trait_name, f.attr));
  lang::Optional<TokenStream> target;
  lang::Vec<TokenStream> arms;
  lang::Vec<TokenStream> predicates;
  static const lang::TokenTemplate arm("#pattern => #value");
  for (const utils::State* vs : state.enabled_variant_data().variant_states) {
    const utils::MultiFieldData data = vs->enabled_fields_data();
    if (data.fields.size() != 1) utils::panic_one_field(vs->trait_name, vs->trait_attr);
    const lang::Vec<lang::Ident> bindings = utils::numbered_vars(vs->fields.size(), "");
    const TokenStream pattern = data.matcher(data.field_indexes, bindings);
    const lang::SyntaxType& ft = *data.field_types[0];
    TokenStream candidate, value;
    if (data.infos[0].forward) {
      predicates.push_back(lang::quote("#ft: #tp", {{"ft", ft}, {"tp", state.trait_path}}));
      candidate = lang::quote("<#ft as #tp>::Target", {{"ft", ft}, {"tp", state.trait_path}});
      value = lang::quote("<#ft as #tp>::#method(__0)", {{"ft", ft}, {"tp", state.trait_path}, {"method", f.method}});
    } else {
      candidate = lang::to_token_stream(ft);
      value = lang::quote("__0");
    }
    // The first enabled variant decides the target.
    if (!target) target = std::move(candidate);
    arms.push_back(arm.expand({{"pattern", pattern}, {"value", value}}));
  }
  // There is no field to take the target type from.
  if (!f.is_mut && !target)
    return lang::SyntaxError(input.ident.span(), utils::concat({"derive(", trait_name,
                                                                   ") needs at least one enabled variant to take its "
                                                                   "target from"}));
  const lang::ItemGenerics generics =
      predicates.empty()
          ? input.generics
          : utils::add_extra_where_clauses(input.generics, lang::quote("where #(#p),*", {{"p", predicates}}));
  // No arm: `self` is a reference, which the compiler takes as inhabited,
  // so only the place it points to can be matched without arms.
  const TokenStream body =
      arms.empty() ? lang::quote("match *self {}") : lang::quote("match self { #(#a),* }", {{"a", arms}});
  return impl(input, generics, state.trait_path, f, target ? &*target : nullptr, body);
}

SyntaxResult<TokenStream> expand(const lang::ItemDefinition& input, lang::Str trait_name) {
  return expand_with(input, trait_name, Mutability::Shared);
}
SyntaxResult<TokenStream> expand_struct(const lang::ItemDefinition& input, lang::Str trait_name) {
  return expand_struct_with(input, trait_name, Mutability::Shared);
}
SyntaxResult<TokenStream> expand_enum(const lang::ItemDefinition& input, lang::Str trait_name) {
  return expand_enum_with(input, trait_name, Mutability::Shared);
}

}  // namespace quenzel::deref
