#include "src/utils/attr/field_conversion.hpp"

namespace quenzel::utils::attr::field_conversion {

FieldConversion::FieldConversion(Conversion value) : FieldConversion(Forward{}) {
  if (Types* types = value.get<Types>()) *this = FieldConversion(std::move(*types));
}

std::optional<Conversion> FieldConversion::into_conversion() && {
  if (is<Forward>()) return Conversion(Forward{});
  if (Types* types = get<Types>()) return Conversion(std::move(*types));
  return std::nullopt;
}

}  // namespace quenzel::utils::attr::field_conversion
