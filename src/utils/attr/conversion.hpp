// `forward` or a type list: the item-level attribute of `From`, `AsRef` and
// `AsMut`. Read and merged as `Either<Forward, Types>`.
#pragma once

#include "src/utils/attr/alternatives.hpp"
#include "src/utils/attr/forward.hpp"
#include "src/utils/attr/types.hpp"

namespace quenzel::utils::attr::conversion {

using forward::Forward;
using types::Types;

class Conversion : public Alternatives<Conversion, either::Either<Forward, Types>, Forward, Types> {
 public:
  using Alternatives::Alternatives;
  // Out of line, so that the nested Either's merge and flattening, and
  // the held OneOf's members, are compiled once rather than in every derive
  // that reads this kind.
  explicit Conversion(Either value);
  Conversion(const Conversion&);
  Conversion(Conversion&&) noexcept;
  Conversion& operator=(const Conversion&);
  Conversion& operator=(Conversion&&) noexcept;
  ~Conversion();
  // Read and merged out of line, once for every derive: with the plain
  // grammar, or with `types` for the type list. Other hooks take the
  // framework's template.
  static SyntaxResult<lang::Optional<Spanning<Conversion>>> parse_attrs(const lang::Vec<SyntaxAttribute>& attrs,
                                                                       const Ident& name);
  static SyntaxResult<lang::Optional<Spanning<Conversion>>> parse_attrs_with(const lang::Vec<SyntaxAttribute>& attrs,
                                                                            const Ident& name, types::TypesHook types);
  using Alternatives::parse_attrs_with;
  static SyntaxResult<Spanning<Conversion>> merge_attrs(Spanning<Conversion> prev, Spanning<Conversion> next,
                                                        const Ident& name);
};

}  // namespace quenzel::utils::attr::conversion
