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
    static const lang::TokenTemplate unit("()");
    info.value = unit.expand();
    return info;
  }
  lang::Vec<Ident> bindings;
  bindings.reserve(fields.size());
  info.types.reserve(fields.size());
  for (const lang::FieldDefinition& f : fields) {
    bindings.push_back(Ident(utils::numbered("field_", bindings.size())));
    info.types.push_back(&f.ty);
  }
  static const lang::TokenTemplate pattern("(#(#b),*)");
  info.pattern = pattern.expand({{"b", bindings}});
  info.value = info.pattern;
  return info;
}

lang::Group stringify_argument(const Ident& name) {
  TokenStream inner;
  inner.reserve(2);  // the group's own block goes into the spare place
  inner.push(lang::TokenTree(name));
  return lang::Group(lang::Delimiter::Parenthesis, std::move(inner));
}

VariantPatterns variant_patterns(const utils::State& state, bool stringified) {
  VariantPatterns out;
  out.idents.reserve(state.variants.size());
  out.rests.reserve(state.variants.size());
  if (stringified) out.stringified.reserve(state.variants.size());
  for (const lang::VariantDefinition* v : state.variants) {
    out.idents.push_back(&v->ident);
    out.rests.push_back(utils::rest_pattern(v->fields));
    if (stringified) out.stringified.push_back(stringify_argument(v->ident));
  }
  return out;
}

TokenStream failed_block(const VariantPatterns& variants, const Ident& enum_ident, const Ident& method) {
  lang::Vec<lang::Literal> messages;
  messages.reserve(variants.idents.size());
  for (const Ident* v : variants.idents)
    messages.push_back(utils::string_literal({"called `", enum_ident.text(), "::", method.text(), "()` on a `",
                                              enum_ident.text(), "::", v->text(), "` value"}));
  static const lang::TokenTemplate block("match val { #(#e::#v #rest => panic!(#message)),* }");
  return block.expand({{"e", enum_ident}, {"v", variants.idents}, {"rest", variants.rests}, {"message", messages}});
}

TokenStream failed_block(const utils::State& state, const Ident& enum_ident, const Ident& method) {
  return failed_block(variant_patterns(state), enum_ident, method);
}

lang::SyntaxResult<TokenStream> expand_family(const lang::ItemDefinition& input, lang::Str trait_name,
                                              const Family& family) {
  // Read only, so one copy serves every call and thread.
  static const utils::ParamList levels = {"ignore", "owned", "ref", "ref_mut"};
  static const utils::AttrParams allowed{levels, levels, {"ignore"}, {"ignore"}};
  QZ_TRY(state, utils::State::with_attr_params(input, trait_name, family.attr, allowed));
  if (state.derive_type != utils::DeriveType::Enum) lang::panic(lang::String(family.struct_panic));

  // Receivers and reference prefixes, built directly and only for the
  // kinds the enum has at all.
  struct Kind {
    const char* suffix;
    bool utils::FullMetaInfo::*flag;
    TokenStream recv;
    TokenStream prefix;
  } kinds[] = {{"", &utils::FullMetaInfo::owned, {}, {}},
               {"_ref", &utils::FullMetaInfo::ref_, {}, {}},
               {"_mut", &utils::FullMetaInfo::ref_mut, {}, {}}};
  const lang::Punct amp('&', lang::Spacing::Alone);
  if (state.default_info.owned) kinds[0].recv = {Ident("self")};
  if (state.default_info.ref_) kinds[1].recv = {amp, Ident("self")}, kinds[1].prefix = {amp};
  if (state.default_info.ref_mut)
    kinds[2].recv = {amp, Ident("mut"), Ident("self")}, kinds[2].prefix = {amp, Ident("mut")};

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
  const VariantPatterns variants = variant_patterns(state, family.stringified);
  std::size_t methods_made = 0;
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
      const lang::Literal doc = utils::string_literal(
          {text.substr(0, hole), input.ident.text(), "::", v.ident.text(), text.substr(hole + 2)});
      family.method.expand_into(methods, {{"doc", doc},
                                          {"name", name},
                                          {"recv", kind.recv},
                                          {"prefix", kind.prefix},
                                          {"types", info.types},
                                          {"e", input.ident},
                                          {"v", v.ident},
                                          {"pat", info.pattern},
                                          {"ret", info.value},
                                          {"failed", family.failed_block(variants, input.ident, name)}});
      // Every method has about as many trees: room for all at once.
      if (methods_made++ == 0) {
        const std::size_t per_variant =
            state.default_info.owned + state.default_info.ref_ + state.default_info.ref_mut;
        // One more place: the impl's body group keeps its block there.
        methods.reserve(methods.size() * enabled.variant_states.size() * per_variant + 1);
      }
    }
  }
  return utils::inherent_impl(input, std::move(methods));
}

lang::SyntaxResult<TokenStream> expand(const lang::ItemDefinition& input, lang::Str trait_name) {
  static const lang::TokenTemplate method(
      "#[inline] #[track_caller] #[doc = #doc] #[doc = \"Panics if this value is of any other type.\"] "
      "pub fn #name(#recv) -> (#(#prefix #types),*) { "
      "  match self { #e::#v #pat => #ret, val @ _ => #failed, } "
      "}");
  const Family family{"unwrap",
                      "Unwrap can only be derived for enums",
                      "unwrap_",
                      {"Unwraps this value to the `{}` variant.\n", "Unwraps this reference to the `{}` variant.\n",
                       "Unwraps this mutable reference to the `{}` variant.\n"},
                      method,
                      failed_block,
                      false};
  return expand_family(input, trait_name, family);
}

}  // namespace quenzel::unwrap
