// The bare `#[name]`, `skip`/`ignore`, `forward` or a type list: the
// variant-level attribute of `From` and the field-level one of `AsRef` and
// `AsMut`. Read and merged as `Either<Empty, Either<Skip, Either<Forward,
// Types>>>`, so the alternatives are tried in that order and only the type
// list's error can reach the user.
#pragma once

#include "lang/optional.hpp"

#include "src/utils/attr/conversion.hpp"
#include "src/utils/attr/empty.hpp"
#include "src/utils/attr/skip.hpp"

namespace quenzel::utils::attr::field_conversion {

using conversion::Conversion;
using empty::Empty;
using forward::Forward;
using skip::Skip;
using types::Types;

class FieldConversion
    : public Alternatives<FieldConversion, either::Either<Empty, either::Either<Skip, Conversion::Either>>, Empty,
                          Skip, Forward, Types> {
 public:
  using Alternatives::Alternatives;
  // Out of line, as Conversion's.
  explicit FieldConversion(Either value);
  FieldConversion(const FieldConversion&);
  FieldConversion(FieldConversion&&) noexcept;
  FieldConversion& operator=(const FieldConversion&);
  FieldConversion& operator=(FieldConversion&&) noexcept;
  ~FieldConversion();
  // Read and merged out of line, once for every derive: with the plain
  // grammar, or with `types` for the type list. Other hooks take the
  // framework's template.
  static SyntaxResult<lang::Optional<Spanning<FieldConversion>>> parse_attrs(const lang::Vec<SyntaxAttribute>& attrs,
                                                                            const Ident& name);
  static SyntaxResult<lang::Optional<Spanning<FieldConversion>>> parse_attrs_with(const lang::Vec<SyntaxAttribute>& attrs,
                                                                                 const Ident& name, types::TypesHook types);
  using Alternatives::parse_attrs_with;
  static SyntaxResult<Spanning<FieldConversion>> merge_attrs(Spanning<FieldConversion> prev,
                                                             Spanning<FieldConversion> next, const Ident& name);
  // Forward gives Forward, Types gives Types.
  FieldConversion(Conversion value);
  // Forward and Types give the Conversion of the same kind; Empty and Skip
  // give none.
  lang::Optional<Conversion> into_conversion() &&;
  lang::Optional<Conversion> to_conversion() const { return FieldConversion(*this).into_conversion(); }
};

}  // namespace quenzel::utils::attr::field_conversion
