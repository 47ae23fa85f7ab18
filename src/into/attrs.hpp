// What `#[derive(Into)]` reads from its helper attribute `#[into(...)]`.
#pragma once

#include <optional>

#include "src/utils/attr/empty.hpp"
#include "src/utils/attr/skip.hpp"
#include "src/utils/either.hpp"

namespace quenzel::into {

using utils::attr::empty::Empty;
using utils::attr::skip::Skip;
using utils::either::Either;
using utils::spanning::Spanning;

// One conversion kind: of the struct value, or of a reference to it.
struct Conversions {
  bool top_level = false;  // into the tuple of the types of the fields taking part
  lang::SeparatedList<lang::SyntaxType> target_types;

  bool empty() const { return !top_level && target_types.empty(); }
  friend bool operator==(const Conversions&, const Conversions&) = default;
};

// The arguments of one `#[into(...)]`, or the merge of several.
struct ConversionsAttribute : utils::attr::ParseMultiple<ConversionsAttribute> {
  Conversions owned, ref_, ref_mut;

  // Out of line: the three type lists are moved and dropped in many places.
  ConversionsAttribute();
  QZ_VALUE_MEMBERS(ConversionsAttribute);

  // A bare `#[into]`: owned, into the tuple of the fields' types.
  static ConversionsAttribute default_value();
  static ConversionsAttribute from(Either<Empty, ConversionsAttribute> value);

  // `owned`, `ref`, `ref_mut`, each alone or with a parenthesised type list,
  // and bare types, which are owned conversions. An argument list starts
  // with nothing asked for, so `#[into()]` converts into nothing.
  static lang::SyntaxResult<ConversionsAttribute> parse(lang::ParseInput& input);
  // Never fails: each kind's lists are concatenated and its flags or-ed.
  static lang::SyntaxResult<Spanning<ConversionsAttribute>> merge_attrs(Spanning<ConversionsAttribute> prev,
                                                                        Spanning<ConversionsAttribute> next,
                                                                        const lang::Ident& name);

  friend bool operator==(const ConversionsAttribute& a, const ConversionsAttribute& b) {
    return a.owned == b.owned && a.ref_ == b.ref_ && a.ref_mut == b.ref_mut;
  }
};

// The merged `#[into...]` attributes of one field. `#[into(skip)]` and a
// conversion may both be given, in two attributes.
struct FieldAttribute : utils::attr::ParseMultiple<FieldAttribute> {
  std::optional<Skip> skip;
  std::optional<ConversionsAttribute> conversions;

  FieldAttribute();
  QZ_VALUE_MEMBERS(FieldAttribute);

  static FieldAttribute skipped(Skip skip);
  static FieldAttribute converting(ConversionsAttribute conversions);

  // Read as `Either<Skip, Either<Empty, ConversionsAttribute>>` would be:
  // the first kind that accepts the attribute, else the last one's error.
  template <class P>
  static lang::SyntaxResult<FieldAttribute> parse_attr_with(const lang::SyntaxAttribute& attr, const P& parser) {
    if (lang::SyntaxResult<Skip> skip = Skip::parse_attr_with(attr, parser)) return skipped(std::move(*skip));
    if (Empty::parse_attr_with(attr, parser)) return converting(ConversionsAttribute::default_value());
    lang::SyntaxResult<ConversionsAttribute> conversions = ConversionsAttribute::parse_attr_with(attr, parser);
    if (!conversions) return std::move(conversions).error();
    return converting(std::move(*conversions));
  }
  // Each part merges by its own kind's rule: a second skip is refused, two
  // conversions add up.
  static lang::SyntaxResult<Spanning<FieldAttribute>> merge_attrs(Spanning<FieldAttribute> prev,
                                                                  Spanning<FieldAttribute> next,
                                                                  const lang::Ident& name);
};

}  // namespace quenzel::into
