#include "src/utils/attr/field_conversion.hpp"

namespace quenzel::utils::attr::field_conversion {

FieldConversion::FieldConversion(Either value) : Alternatives(std::move(value)) {}
FieldConversion::FieldConversion(const FieldConversion&) = default;
FieldConversion::FieldConversion(FieldConversion&&) noexcept = default;
FieldConversion& FieldConversion::operator=(const FieldConversion&) = default;
FieldConversion& FieldConversion::operator=(FieldConversion&&) noexcept = default;
FieldConversion::~FieldConversion() = default;

SyntaxResult<Spanning<FieldConversion>> FieldConversion::merge_attrs(Spanning<FieldConversion> prev,
                                                                     Spanning<FieldConversion> next,
                                                                     const Ident& name) {
  return Alternatives::merge_attrs(std::move(prev), std::move(next), name);
}

FieldConversion::FieldConversion(Conversion value) : FieldConversion(Forward{}) {
  if (Types* types = value.get<Types>()) *this = FieldConversion(std::move(*types));
}

std::optional<Conversion> FieldConversion::into_conversion() && {
  if (is<Forward>()) return Conversion(Forward{});
  if (Types* types = get<Types>()) return Conversion(std::move(*types));
  return std::nullopt;
}

}  // namespace quenzel::utils::attr::field_conversion
