#include "src/utils/state.hpp"

#include "lang/case.hpp"
#include "lang/panic.hpp"
#include "lang/quote.hpp"
#include "src/utils/fields.hpp"
#include "src/utils/text.hpp"

namespace quenzel::utils {

using lang::FieldDefinition;
using lang::FieldList;
using lang::Ident;
using lang::SyntaxResult;
using lang::TokenStream;
using lang::VariantDefinition;

namespace {

// The trait identifier, method identifier and trait path of both builders.
void start(State& state, const lang::ItemDefinition& input, lang::Str trait_name, lang::Str trait_attr) {
  state.input = &input;
  state.trait_name = trait_name;
  state.trait_attr = trait_attr;
  state.method_ident = lang::format_identifier(trait_attr);
  // Built directly, not lexed: every variant state makes one.
  const lang::Punct joint(':', lang::Spacing::Joint), alone(':', lang::Spacing::Alone);
  state.trait_path = {
      Ident("quenzel"), joint, alone, Ident("with_trait"), joint, alone, lang::format_identifier(trait_name)};
}

// What `start` gives, copied from the enum's state to a variant's: the
// same for every variant, and made once.
void inherit(State& state, const State& parent) {
  state.input = parent.input;
  state.trait_name = parent.trait_name;
  state.trait_attr = parent.trait_attr;
  state.method_ident = parent.method_ident;
  state.trait_path = parent.trait_path;
}

void take_fields(State& state, const FieldList& fields) {
  switch (fields.kind) {
    case FieldList::Named:
      state.derive_type = DeriveType::Named;
      state.fields = named_to_vec(fields);
      break;
    case FieldList::Unnamed:
      state.derive_type = DeriveType::Unnamed;
      state.fields = unnamed_to_vec(fields);
      break;
    case FieldList::Unit:
      // No fields are added, and the Named form serves here because Rust accepts empty braces
      // after a unit variant: matcher() prints `E::V { }`.
      state.derive_type = DeriveType::Named;
      break;
  }
}

// The first part that carries the attribute at all, or null.
const MetaInfo* first_match(const lang::Vec<MetaInfo>& infos) {
  for (const MetaInfo& info : infos)
    if (info.enabled) return &info;
  return nullptr;
}

// Parts without an attribute are on, unless the first part that has one
// enables itself: then only the marked parts are.
bool default_enabled(const lang::Vec<MetaInfo>& infos) {
  const MetaInfo* first = first_match(infos);
  return !first || !*first->enabled;
}

void resolve(State& state, const lang::Vec<MetaInfo>& infos) {
  state.full_meta_infos.reserve(infos.size());
  for (const MetaInfo& info : infos) state.full_meta_infos.push_back(info.into_full(state.default_info));
}

// Reads the attributes of the fields of `state`, in order.
SyntaxResult<void> field_infos(lang::Vec<MetaInfo>& infos, const State& state,
                               lang::Slice<lang::Str> allowed) {
  infos.resize(state.fields.size());
  for (std::size_t i = 0; i < infos.size(); ++i)
    QZ_CHECK(read_meta_info(infos[i], state.trait_attr, state.fields[i]->attrs, allowed));
  return {};
}

// The variant's part, once `start` or `inherit` has set the names.
SyntaxResult<void> build_variant(State& state, const AttrParams& allowed, const VariantDefinition& variant,
                                 const FullMetaInfo& variant_info) {
  take_fields(state, variant.fields);
  state.variant = &variant;
  lang::Vec<MetaInfo> infos;
  QZ_CHECK(field_infos(infos, state, allowed.field));
  state.default_info = variant_info;
  state.default_info.enabled = default_enabled(infos);
  resolve(state, infos);
  return {};
}

// The builder behind `new_impl`, filling `state`.
SyntaxResult<void> build(State& state, const lang::ItemDefinition& input, lang::Str trait_name,
                         lang::Str trait_attr, const AttrParams& allowed) {
  start(state, input, trait_name, trait_attr);
  const bool is_enum = input.data.kind() == lang::ItemData::Enum;
  if (const auto* data = input.data.as_struct()) {
    take_fields(state, data->fields);
  } else if (const auto* data = input.data.as_enum()) {
    state.derive_type = DeriveType::Enum;
    state.variants.reserve(data->variants.size());
    for (const VariantDefinition& v : data->variants) state.variants.push_back(&v);
  } else {
    lang::panic(concat({"cannot derive(", trait_name, ") for union"}));
  }

  MetaInfo own;
  QZ_CHECK(read_meta_info(own, trait_attr, input.attrs, is_enum ? allowed.enum_ : allowed.struct_));
  lang::Vec<MetaInfo> parts;
  if (is_enum) {
    parts.resize(state.variants.size());
    for (std::size_t i = 0; i < parts.size(); ++i)
      QZ_CHECK(read_meta_info(parts[i], trait_attr, state.variants[i]->attrs, allowed.variant));
  } else {
    QZ_CHECK(field_infos(parts, state, allowed.field));
  }

  FullMetaInfo defaults;
  defaults.enabled = default_enabled(parts);
  defaults.owned = true;
  if (const MetaInfo* first = first_match(parts)) defaults.owned = (!first->owned && !first->ref_) || !first->ref_mut;
  state.default_info = own.into_full(defaults);
  resolve(state, parts);

  if (is_enum) {
    state.variant_states.resize(state.variants.size());
    for (std::size_t i = 0; i < state.variants.size(); ++i) {
      inherit(state.variant_states[i], state);
      QZ_CHECK(build_variant(state.variant_states[i], allowed, *state.variants[i], state.full_meta_infos[i]));
    }
  }
  return {};
}

}  // namespace

State::State() = default;
State::State(State&&) noexcept = default;
State& State::operator=(State&&) noexcept = default;
State::~State() = default;
MultiFieldData::MultiFieldData() = default;
MultiFieldData::MultiFieldData(MultiFieldData&&) noexcept = default;
MultiFieldData& MultiFieldData::operator=(MultiFieldData&&) noexcept = default;
MultiFieldData::~MultiFieldData() = default;
EnabledVariantData::EnabledVariantData() = default;
EnabledVariantData::EnabledVariantData(EnabledVariantData&&) noexcept = default;
EnabledVariantData::~EnabledVariantData() = default;
OneFieldData::~OneFieldData() = default;

SyntaxResult<State> State::with_field_ignore_and_forward(const lang::ItemDefinition& input, lang::Str trait_name,
                                                         lang::Str trait_attr) {
  static const AttrParams allowed = AttrParams::new_({"ignore", "forward"});  // read only
  return new_impl(input, trait_name, trait_attr, allowed);
}

SyntaxResult<State> State::with_attr_params(const lang::ItemDefinition& input, lang::Str trait_name,
                                            lang::Str trait_attr, const AttrParams& allowed) {
  return new_impl(input, trait_name, trait_attr, allowed);
}

SyntaxResult<State> State::new_impl(const lang::ItemDefinition& input, lang::Str trait_name,
                                    lang::Str trait_attr, const AttrParams& allowed) {
  State state;
  QZ_CHECK(build(state, input, trait_name, trait_attr, allowed));
  return state;
}

SyntaxResult<State> State::from_variant(const lang::ItemDefinition& input, lang::Str trait_name,
                                        lang::Str trait_attr, const AttrParams& allowed,
                                        const VariantDefinition& variant, const FullMetaInfo& variant_info) {
  State state;
  start(state, input, trait_name, trait_attr);
  QZ_CHECK(build_variant(state, allowed, variant, variant_info));
  return state;
}

namespace {

// How many of the first `n` parts are enabled: the lists below are sized
// once and filled in place, with no growth code for each element type.
std::size_t enabled_count(const lang::Vec<FullMetaInfo>& infos, std::size_t n) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; ++i) count += infos[i].enabled;
  return count;
}

}  // namespace

lang::Vec<const FieldDefinition*> State::enabled_fields() const {
  lang::Vec<const FieldDefinition*> out(enabled_count(full_meta_infos, fields.size()));
  std::size_t k = 0;
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (full_meta_infos[i].enabled) out[k++] = fields[i];
  return out;
}

lang::Vec<const VariantDefinition*> State::enabled_variants() const {
  lang::Vec<const VariantDefinition*> out(enabled_count(full_meta_infos, variants.size()));
  std::size_t k = 0;
  for (std::size_t i = 0; i < variants.size(); ++i)
    if (full_meta_infos[i].enabled) out[k++] = variants[i];
  return out;
}

lang::Vec<FullMetaInfo> State::enabled_infos() const {
  lang::Vec<FullMetaInfo> out(enabled_count(full_meta_infos, full_meta_infos.size()));
  std::size_t k = 0;
  for (const FullMetaInfo& info : full_meta_infos)
    if (info.enabled) out[k++] = info;
  return out;
}

lang::Vec<const State*> State::enabled_variant_states() const {
  lang::Vec<const State*> out(enabled_count(full_meta_infos, variant_states.size()));
  std::size_t k = 0;
  for (std::size_t i = 0; i < variant_states.size(); ++i)
    if (full_meta_infos[i].enabled) out[k++] = &variant_states[i];
  return out;
}

lang::Vec<TokenStream> State::field_idents() const {
  lang::Vec<TokenStream> out;
  out.reserve(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    TokenStream ident;
    if (derive_type == DeriveType::Named)
      fields[i]->ident->to_tokens(ident);
    else
      ident.push(lang::Literal::unsuffixed(i));
    out.push_back(std::move(ident));
  }
  return out;
}

lang::Vec<TokenStream> State::enabled_fields_idents() const {
  lang::Vec<TokenStream> all = field_idents();
  lang::Vec<TokenStream> out;
  for (std::size_t i = 0; i < all.size(); ++i)
    if (full_meta_infos[i].enabled) out.push_back(std::move(all[i]));
  return out;
}

lang::Vec<std::size_t> State::enabled_fields_indexes() const {
  lang::Vec<std::size_t> out(enabled_count(full_meta_infos, fields.size()));
  std::size_t k = 0;
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (full_meta_infos[i].enabled) out[k++] = i;
  return out;
}

MultiFieldData State::enabled_fields_data() const {
  MultiFieldData data;
  data.variant_type = variant ? lang::quote("#e::#v", {{"e", input->ident}, {"v", variant->ident}})
                              : lang::to_token_stream(input->ident);
  data.variant_info = default_info;
  data.fields = enabled_fields();
  for (const FieldDefinition* f : data.fields) data.field_types.push_back(&f->ty);
  data.field_idents = enabled_fields_idents();
  data.field_indexes = enabled_fields_indexes();
  data.infos = enabled_infos();
  data.trait_path_with_params = trait_path;
  static const lang::TokenTemplate member("self.#m");
  static const lang::TokenTemplate casted("<#ft as #tr>");
  for (std::size_t k = 0; k < data.fields.size(); ++k) {
    data.members.push_back(member.expand({{"m", data.field_idents[k]}}));
    data.casted_traits.push_back(casted.expand({{"ft", *data.field_types[k]}, {"tr", trait_path}}));
  }
  data.input_type = &input->ident;
  data.variant_name = variant ? &variant->ident : nullptr;
  data.method_ident = &method_ident;
  data.trait_path = &trait_path;
  data.ty_generics = input->generics.split_for_impl().type_generics;
  data.state = this;
  return data;
}

// The three lists pass the same enabled test in the same order, so entry k of each is about the
// same variant.
EnabledVariantData State::enabled_variant_data() const {
  EnabledVariantData data;
  data.variants = enabled_variants();
  data.variant_states = enabled_variant_states();
  data.infos = enabled_infos();
  return data;
}

OneFieldData State::assert_single_enabled_field() const {
  MultiFieldData data = enabled_fields_data();
  // Having no enabled field and having several both end here; the code below reads entry 0 of each
  // list and needs this check first.
  if (data.fields.size() != 1) panic_one_field(trait_name, trait_attr);
  return {data.input_type,
          data.fields[0],
          data.field_types[0],
          std::move(data.members[0]),
          data.infos[0],
          data.trait_path,
          std::move(data.trait_path_with_params),
          std::move(data.casted_traits[0]),
          data.ty_generics};
}

TokenStream MultiFieldData::matcher(const lang::Vec<std::size_t>& indexes, const lang::Vec<Ident>& bindings) const {
  lang::Vec<TokenStream> entries;
  entries.reserve(state->fields.size());
  for (std::size_t i = 0; i < state->fields.size(); ++i) {
    std::size_t k = 0;
    while (k < indexes.size() && indexes[k] != i) ++k;
    entries.push_back(k == indexes.size() ? lang::quote("_") : lang::to_token_stream(bindings[k]));
  }
  if (state->derive_type == DeriveType::Unnamed)
    return lang::quote("#vt(#(#e),*)", {{"vt", variant_type}, {"e", entries}});
  return lang::quote("#vt { #(#f: #e),* }", {{"vt", variant_type}, {"f", state->field_idents()}, {"e", entries}});
}

void panic_one_field(lang::Str trait_name, lang::Str trait_attr) {
  lang::panic(concat({"derive(", trait_name, ") only works when forwarding to a single field. Try putting #[",
                      trait_attr, "] or #[", trait_attr, "(ignore)] on the fields in the struct"}));
}

lang::ItemGenerics add_extra_where_clauses(const lang::ItemGenerics& generics, const TokenStream& where_tokens) {
  // The new predicates come first and the existing ones are moved behind them out of the copy, so
  // the caller's generics stay as they were. Without an existing clause the new one stands alone.
  lang::WhereClause clause = lang::parse_template<lang::WhereClause>(where_tokens);
  lang::ItemGenerics copy = generics;
  if (copy.where_clause)
    for (lang::WherePredicate& p : copy.where_clause->predicates) clause.predicates.push(std::move(p));
  copy.where_clause = std::move(clause);
  return copy;
}

}  // namespace quenzel::utils

namespace quenzel::utils {

TokenStream rest_pattern(const FieldList& fields) {
  // Constant groups of templates: copied without a block of their own.
  if (fields.is_unit()) return {};
  static const lang::TokenTemplate named("{ .. }"), unnamed("(..)");
  return (fields.is_named() ? named : unnamed).expand();
}

Ident variant_method_name(lang::Str prefix, const Ident& variant, lang::Str suffix) {
  // An ASCII name needs no tables and no check: the prefix, the suffix and
  // the cased letters, digits and `_` of an identifier make an identifier.
  const lang::Str unraw = variant.unraw();
  char buf[96];
  if (prefix.size() + 2 * unraw.size() + 1 + suffix.size() <= sizeof buf) {
    __builtin_memcpy(buf, prefix.data(), prefix.size());
    const std::size_t n = lang::apply_case_ascii(unraw, lang::LetterCase::Snake, buf + prefix.size());
    if (n != lang::Str::npos) {
      __builtin_memcpy(buf + prefix.size() + n, suffix.data(), suffix.size());
      return Ident(lang::Str(buf, prefix.size() + n + suffix.size()), variant.span());
    }
  }
  lang::String name(prefix);
  name += lang::apply_case(variant.unraw(), lang::LetterCase::Snake);
  name += suffix;
  return lang::format_identifier(name, variant.span());
}

TokenStream inherent_impl(const lang::ItemDefinition& input, TokenStream&& methods) {
  const lang::SplitGenerics split = input.generics.split_for_impl();
  // The body's group takes the methods as they are, rather than copies.
  static const lang::TokenTemplate impl(
      "#[allow(deprecated)] #[allow(unreachable_code)] #[automatically_derived] impl #ig #e #tg #wc #body");
  return impl.expand({{"ig", split.impl_generics},
                      {"e", input.ident},
                      {"tg", split.type_generics},
                      {"wc", split.where_clause},
                      {"body", lang::Group(lang::Delimiter::Brace, std::move(methods))}});
}

}  // namespace quenzel::utils
