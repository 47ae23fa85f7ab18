#include "src/utils/attr/field_conversion.hpp"

namespace quenzel::utils::attr::field_conversion {

FieldConversion::FieldConversion(Either value) : Alternatives(std::move(value)) {}
FieldConversion::FieldConversion(const FieldConversion&) = default;
FieldConversion::FieldConversion(FieldConversion&&) noexcept = default;
FieldConversion& FieldConversion::operator=(const FieldConversion&) = default;
FieldConversion& FieldConversion::operator=(FieldConversion&&) noexcept = default;
FieldConversion::~FieldConversion() = default;

using Read = SyntaxResult<lang::Optional<Spanning<FieldConversion>>>;

Read FieldConversion::parse_attrs(const lang::Vec<SyntaxAttribute>& attrs, const Ident& name) {
  return parse_attrs_with(attrs, name, types::TypesHook::plain());
}

Read FieldConversion::parse_attrs_with(const lang::Vec<SyntaxAttribute>& attrs, const Ident& name,
                                      types::TypesHook types) {
  return ParseMultiple::parse_attrs_with(attrs, name, types::ViaTypesHook{types});
}

SyntaxResult<Spanning<FieldConversion>> FieldConversion::merge_attrs(Spanning<FieldConversion> prev,
                                                                     Spanning<FieldConversion> next,
    const Ident& name) {
  // Must stay qualified, or the function would call itself.
  return Alternatives::merge_attrs(std::move(prev), std::move(next), name);
}

// An object has to hold some alternative from the start, so it begins as Forward and is replaced
// when the value turns out to hold a list.
FieldConversion::FieldConversion(Conversion value) : FieldConversion(Forward{}) {
  if (Types* types = value.get<Types>()) *this = FieldConversion(std::move(*types));
}

lang::Optional<Conversion> FieldConversion::into_conversion() && {
  if (is<Forward>()) return Conversion(Forward{});
  if (Types* types = get<Types>()) return Conversion(std::move(*types));
  return lang::nullopt;
}

}  // namespace quenzel::utils::attr::field_conversion
