// The expansion state of the accessor derives: what the item is made of,
// which of its fields or variants take part, and the flags each one has
// after the item's attribute, its own and the defaults are combined.
#pragma once

#include <cstddef>

#include "lang/string.hpp"
#include "lang/syntax/item.hpp"
#include "lang/vec.hpp"
#include "src/utils/meta_info.hpp"

namespace quenzel::utils {

enum class DeriveType { Unnamed, Named, Enum };

struct State;

// The enabled fields of a struct or variant state.
struct MultiFieldData {
  lang::TokenStream variant_type;  // `Item` or `Item::Variant`
  FullMetaInfo variant_info;
  lang::Vec<const lang::FieldDefinition*> fields;
  lang::Vec<const lang::SyntaxType*> field_types;
  lang::Vec<lang::TokenStream> field_idents;  // `name` or `0`
  lang::Vec<std::size_t> field_indexes;       // among all fields
  lang::Vec<lang::TokenStream> members;       // `self.name`, `self.0`
  lang::Vec<FullMetaInfo> infos;
  lang::TokenStream trait_path_with_params;
  lang::Vec<lang::TokenStream> casted_traits;  // `<FT as Trait>`
  const lang::Ident* input_type = nullptr;
  const lang::Ident* variant_name = nullptr;  // null for an item state
  const lang::Ident* method_ident = nullptr;
  const lang::TokenStream* trait_path = nullptr;
  lang::TypeGenerics ty_generics{nullptr};
  const State* state = nullptr;

  MultiFieldData();
  MultiFieldData(MultiFieldData&&) noexcept;
  MultiFieldData& operator=(MultiFieldData&&) noexcept;
  ~MultiFieldData();

  // Destructures the struct or variant: entry k of `bindings` at field
  // position `indexes[k]`, `_` at every other field.
  lang::TokenStream matcher(const lang::Vec<std::size_t>& indexes, const lang::Vec<lang::Ident>& bindings) const;
};

// The enabled variants of an enum state, with their states and flags.
struct EnabledVariantData {
  lang::Vec<const lang::VariantDefinition*> variants;
  lang::Vec<const State*> variant_states;
  lang::Vec<FullMetaInfo> infos;

  EnabledVariantData();
  EnabledVariantData(EnabledVariantData&&) noexcept;
  ~EnabledVariantData();
};

// The one enabled field of a struct state.
struct OneFieldData {
  const lang::Ident* input_type;
  const lang::FieldDefinition* field;
  const lang::SyntaxType* field_type;
  lang::TokenStream member;
  FullMetaInfo info;
  const lang::TokenStream* trait_path;
  lang::TokenStream trait_path_with_params;
  lang::TokenStream casted_trait;
  lang::TypeGenerics ty_generics;

  ~OneFieldData();
};

// Its special members are out of line: the derives move states around
// without compiling what that takes.
struct State {
  lang::Ident method_ident;
  lang::TokenStream trait_path;  // `quenzel::with_trait::Trait`
  lang::String trait_attr;
  lang::Vec<const lang::FieldDefinition*> fields;
  lang::Vec<const lang::VariantDefinition*> variants;
  lang::Vec<State> variant_states;
  FullMetaInfo default_info;
  lang::Vec<FullMetaInfo> full_meta_infos;  // one per field, or one per variant
  const lang::ItemDefinition* input = nullptr;
  lang::String trait_name;
  DeriveType derive_type = DeriveType::Named;
  const lang::VariantDefinition* variant = nullptr;  // set in a variant state

  State();
  State(State&&) noexcept;
  State& operator=(State&&) noexcept;
  ~State();

  // `ignore` and `forward` at every level.
  static lang::SyntaxResult<State> with_field_ignore_and_forward(const lang::ItemDefinition& input,
                                                                 lang::Str trait_name,
                                                                 lang::Str trait_attr);
  static lang::SyntaxResult<State> with_attr_params(const lang::ItemDefinition& input, lang::Str trait_name,
                                                    lang::Str trait_attr, const AttrParams& allowed);
  static lang::SyntaxResult<State> new_impl(const lang::ItemDefinition& input, lang::Str trait_name,
                                            lang::Str trait_attr, const AttrParams& allowed);
  static lang::SyntaxResult<State> from_variant(const lang::ItemDefinition& input, lang::Str trait_name,
                                                lang::Str trait_attr, const AttrParams& allowed,
                                                const lang::VariantDefinition& variant,
                                                const FullMetaInfo& variant_info);

  lang::Vec<const lang::FieldDefinition*> enabled_fields() const;
  lang::Vec<const lang::VariantDefinition*> enabled_variants() const;
  lang::Vec<FullMetaInfo> enabled_infos() const;
  lang::Vec<const State*> enabled_variant_states() const;
  lang::Vec<lang::TokenStream> field_idents() const;
  lang::Vec<lang::TokenStream> enabled_fields_idents() const;
  lang::Vec<std::size_t> enabled_fields_indexes() const;
  MultiFieldData enabled_fields_data() const;
  EnabledVariantData enabled_variant_data() const;
  // The one enabled field, else the panic of `panic_one_field`.
  OneFieldData assert_single_enabled_field() const;
};

// "derive(Trait) only works when forwarding to a single field. ..."
[[noreturn]] void panic_one_field(lang::Str trait_name, lang::Str trait_attr);

// A copy of `generics` whose where clause holds the predicates of
// `where_tokens` (a whole `where ...` clause) before the item's own.
lang::ItemGenerics add_extra_where_clauses(const lang::ItemGenerics& generics, const lang::TokenStream& where_tokens);

}  // namespace quenzel::utils

namespace quenzel::utils {

// What follows `Enum::Variant` to match it whatever its fields hold:
// `{ .. }`, `(..)`, or nothing for a unit variant.
lang::TokenStream rest_pattern(const lang::FieldList& fields);

// The method name `{prefix}{variant in snake case}{suffix}`, at the
// variant identifier's span. A raw identifier is converted without its
// `r#`: the prefix (which begins an identifier) keeps the name from being
// a keyword.
lang::Ident variant_method_name(lang::Str prefix, const lang::Ident& variant, lang::Str suffix = {});

// The accessor derives' inherent impl of `methods` for the enum:
// `#[allow(deprecated)] #[allow(unreachable_code)] #[automatically_derived]
// impl IG Enum TG W { methods }`.
lang::TokenStream inherent_impl(const lang::ItemDefinition& input, lang::TokenStream&& methods);

}  // namespace quenzel::utils
