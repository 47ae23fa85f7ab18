#include "src/utils/attr/conversion.hpp"

namespace quenzel::utils::attr::conversion {

Conversion::Conversion(Either value) : Alternatives(std::move(value)) {}
Conversion::Conversion(const Conversion&) = default;
Conversion::Conversion(Conversion&&) noexcept = default;
Conversion& Conversion::operator=(const Conversion&) = default;
Conversion& Conversion::operator=(Conversion&&) noexcept = default;
Conversion::~Conversion() = default;

using Read = SyntaxResult<lang::Optional<Spanning<Conversion>>>;

Read Conversion::parse_attrs(const lang::Vec<SyntaxAttribute>& attrs, const Ident& name) {
  return parse_attrs_with(attrs, name, types::TypesHook::plain());
}

Read Conversion::parse_attrs_with(const lang::Vec<SyntaxAttribute>& attrs, const Ident& name,
                                 types::TypesHook types) {
  return ParseMultiple::parse_attrs_with(attrs, name, types::ViaTypesHook{types});
}

SyntaxResult<Spanning<Conversion>> Conversion::merge_attrs(Spanning<Conversion> prev, Spanning<Conversion> next,
    const Ident& name) {
  // The qualification matters: unqualified, this would call itself without end.
  return Alternatives::merge_attrs(std::move(prev), std::move(next), name);
}

}  // namespace quenzel::utils::attr::conversion
