#include "src/utils/attr/conversion.hpp"

namespace quenzel::utils::attr::conversion {

Conversion::Conversion(Either value) : Alternatives(std::move(value)) {}
Conversion::Conversion(const Conversion&) = default;
Conversion::Conversion(Conversion&&) noexcept = default;
Conversion& Conversion::operator=(const Conversion&) = default;
Conversion& Conversion::operator=(Conversion&&) noexcept = default;
Conversion::~Conversion() = default;

SyntaxResult<Spanning<Conversion>> Conversion::merge_attrs(Spanning<Conversion> prev, Spanning<Conversion> next,
                                                          const Ident& name) {
  return Alternatives::merge_attrs(std::move(prev), std::move(next), name);
}

}  // namespace quenzel::utils::attr::conversion
