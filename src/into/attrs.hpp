// What `#[derive(Into)]` reads from its helper attribute `#[into(...)]`.
#pragma once


#include "lang/optional.hpp"
#include "lang/syntax/item.hpp"
#include "lang/vec.hpp"
#include "src/utils/attr/skip.hpp"

namespace quenzel::into {

using utils::attr::skip::Skip;

// One conversion kind: of the struct value, or of a reference to it.
struct Conversions {
  bool top_level = false;  // into the tuple of the types of the fields taking part
  lang::SeparatedList<lang::SyntaxType> target_types;

  bool empty() const { return !top_level && target_types.empty(); }
  friend bool operator==(const Conversions&, const Conversions&) = default;
};

// The arguments of one `#[into(...)]`, or the merge of several.
struct ConversionsAttribute {
  Conversions owned, ref_, ref_mut;

  // Out of line: the three type lists are moved and dropped in many places.
  ConversionsAttribute();
  QZ_VALUE_MEMBERS(ConversionsAttribute);

  // A bare `#[into]`: owned, into the tuple of the fields' types.
  static ConversionsAttribute default_value();

  // `owned`, `ref`, `ref_mut`, each alone or with a parenthesised type list,
  // and bare types, which are owned conversions. An argument list starts
  // with nothing asked for, so `#[into()]` converts into nothing.
  static lang::SyntaxResult<ConversionsAttribute> parse(lang::ParseInput& input);
  // A later attribute's conversions added: each kind's lists concatenated
  // and its flags or-ed.
  void merge(ConversionsAttribute&& later);

  friend bool operator==(const ConversionsAttribute& a, const ConversionsAttribute& b) {
    return a.owned == b.owned && a.ref_ == b.ref_ && a.ref_mut == b.ref_mut;
  }
};

// The merged `#[into...]` attributes of one field. `#[into(skip)]` and a
// conversion may both be given, in two attributes.
struct FieldAttribute {
  lang::Optional<Skip> skip;
  lang::Optional<ConversionsAttribute> conversions;

  FieldAttribute();
  QZ_VALUE_MEMBERS(FieldAttribute);
};

// The parser hook of every `#[into(...)]` argument list: refuses the
// retired `types(...)` form, spelled out over `fields` (the struct's, or
// the one field's), before the list is read as conversions.
struct ConsiderLegacySyntax {
  lang::Slice<lang::FieldDefinition> fields;

  lang::SyntaxResult<ConversionsAttribute> parse(lang::ParseInput& input) const;
};

// The `#[name...]` attributes of the struct, read in source order and
// merged: none leaves `out` empty; a bare `#[name]` asks for the default
// conversions, and a bare one beside one with arguments is refused at the
// later one ("only single kind of ..."). `fields` are the struct's, which
// the refusal of the retired `types(...)` form spells out.
lang::SyntaxResult<void> parse_struct_attrs(lang::Optional<ConversionsAttribute>& out,
                                            const lang::Vec<lang::SyntaxAttribute>& attrs, const lang::Ident& name,
                                            lang::Slice<lang::FieldDefinition> fields);
// The same for one field (`field` holding it alone): `skip`/`ignore`, a
// bare attribute (the default conversions) or conversions; a second skip
// is refused, conversions add up.
lang::SyntaxResult<void> parse_field_attrs(lang::Optional<FieldAttribute>& out,
                                           const lang::Vec<lang::SyntaxAttribute>& attrs, const lang::Ident& name,
                                           lang::Slice<lang::FieldDefinition> field);

}  // namespace quenzel::into
