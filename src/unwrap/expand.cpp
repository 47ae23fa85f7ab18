#include "src/unwrap/expand.hpp"

#include "lang/panic.hpp"
#include "lang/quote.hpp"
#include "lang/string.hpp"
#include "src/utils/state.hpp"
#include "src/utils/text.hpp"

namespace quenzel::unwrap {

using lang::Ident;
using lang::TokenStream;

FieldInfo get_field_info(const lang::FieldList& fields) {
  FieldInfo info;
  if (fields.is_named()) lang::panic("cannot unwrap anonymous records");
  if (fields.is_unit()) {
    info.value = lang::quote("()");
    return info;
  }
  lang::Vec<Ident> bindings;
  for (const lang::FieldDefinition& f : fields) {
    bindings.push_back(lang::format_identifier(utils::numbered("field_", bindings.size())));
    info.types.push_back(&f.ty);
  }
  info.pattern = lang::quote("(#(#b),*)", {{"b", bindings}});
  info.value = info.pattern;
  return info;
}

TokenStream failed_block(const utils::State& state, const Ident& enum_ident, const Ident& method) {
  lang::Vec<TokenStream> arms;
  static const lang::TokenTemplate arm("#e::#v #rest => panic!(#message)");
  for (const utils::State& vs : state.variant_states) {
    const Ident& v = vs.variant->ident;
    const lang::String message = utils::concat(
        {"called `", enum_ident.text(), "::", method.text(), "()` on a `", enum_ident.text(), "::", v.text(),
         "` value"});
    arms.push_back(arm.expand(
        {{"e", enum_ident}, {"v", v}, {"rest", utils::rest_pattern(vs.variant->fields)}, {"message", message}}));
  }
  return lang::quote("match val { #(#a),* }", {{"a", arms}});
}

lang::SyntaxResult<TokenStream> expand_family(const lang::ItemDefinition& input, lang::Str trait_name,
                                              const Family& family) {
  const utils::ParamList levels = {"ignore", "owned", "ref", "ref_mut"};
  const utils::AttrParams allowed{levels, levels, {"ignore"}, {"ignore"}};
  QZ_TRY(state, utils::State::with_attr_params(input, trait_name, family.attr, allowed));
  if (state.derive_type != utils::DeriveType::Enum) lang::panic(lang::String(family.struct_panic));

  const lang::TokenTemplate method(family.method);
  const struct {
    const char* suffix;
    TokenStream recv;
    TokenStream prefix;
    bool utils::FullMetaInfo::*flag;
  } kinds[] = {{"", lang::quote("self"), {}, &utils::FullMetaInfo::owned},
               {"_ref", lang::quote("&self"), lang::quote("&"), &utils::FullMetaInfo::ref_},
               {"_mut", lang::quote("&mut self"), lang::quote("&mut"), &utils::FullMetaInfo::ref_mut}};

  TokenStream methods;
  const utils::EnabledVariantData enabled = state.enabled_variant_data();
  // A variant with named fields ends the call in a panic: found first, it
  // spares building the methods of the variants before it. Their names are
  // made all the same, as one that is no identifier panics before it.
  std::size_t first_named = 0;
  while (first_named < enabled.variant_states.size() &&
         !enabled.variant_states[first_named]->variant->fields.is_named())
    ++first_named;
  if (first_named < enabled.variant_states.size()) {
    for (std::size_t i = 0; i < first_named; ++i)
      for (const auto& kind : kinds)
        if (enabled.infos[i].*kind.flag && state.default_info.*kind.flag)
          utils::variant_method_name(family.method_prefix, enabled.variant_states[i]->variant->ident, kind.suffix);
    get_field_info(enabled.variant_states[first_named]->variant->fields);
  }
  for (std::size_t i = 0; i < enabled.variant_states.size(); ++i) {
    const lang::VariantDefinition& v = *enabled.variant_states[i]->variant;
    const FieldInfo info = get_field_info(v.fields);
    for (std::size_t k = 0; k < 3; ++k) {
      const auto& kind = kinds[k];
      // Both the variant's flag and the enum's.
      if (!(enabled.infos[i].*kind.flag && state.default_info.*kind.flag)) continue;
      const Ident name = utils::variant_method_name(family.method_prefix, v.ident, kind.suffix);
      const lang::Str text = family.docs[k];
      const std::size_t hole = text.find("{}");
      const lang::String doc =
          utils::concat({text.substr(0, hole), input.ident.text(), "::", v.ident.text(), text.substr(hole + 2)});
      method.expand_into(methods, {{"doc", doc},
                                   {"name", name},
                                   {"recv", kind.recv},
                                   {"prefix", kind.prefix},
                                   {"types", info.types},
                                   {"e", input.ident},
                                   {"v", v.ident},
                                   {"pat", info.pattern},
                                   {"ret", info.value},
                                   {"failed", family.failed_block(state, input.ident, name)}});
    }
  }
  const lang::SplitGenerics split = input.generics.split_for_impl();
  return lang::quote(
      "#[allow(deprecated)] #[allow(unreachable_code)] #[automatically_derived] impl #ig #e #tg #wc { #methods }",
      {{"ig", split.impl_generics},
       {"e", input.ident},
       {"tg", split.type_generics},
       {"wc", split.where_clause},
       {"methods", methods}});
}

lang::SyntaxResult<TokenStream> expand(const lang::ItemDefinition& input, lang::Str trait_name) {
  const Family family{"unwrap",
                      "Unwrap can only be derived for enums",
                      "unwrap_",
                      {"Unwraps this value to the `{}` variant.\n", "Unwraps this reference to the `{}` variant.\n",
                       "Unwraps this mutable reference to the `{}` variant.\n"},
                      "#[inline] #[track_caller] #[doc = #doc] #[doc = \"Panics if this value is of any other type.\"] "
                      "pub fn #name(#recv) -> (#(#prefix #types),*) { "
                      "  match self { #e::#v #pat => #ret, val @ _ => #failed, } "
                      "}",
                      failed_block};
  return expand_family(input, trait_name, family);
}

}  // namespace quenzel::unwrap
