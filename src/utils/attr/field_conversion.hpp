// The bare `#[name]`, `skip`/`ignore`, `forward` or a type list: the
// variant-level attribute of `From` and the field-level one of `AsRef` and
// `AsMut`. Read and merged as `Either<Empty, Either<Skip, Either<Forward,
// Types>>>`, so the alternatives are tried in that order and only the type
// list's error can reach the user.
#pragma once

#include <optional>
#include <variant>

#include "src/utils/attr/conversion.hpp"
#include "src/utils/attr/empty.hpp"
#include "src/utils/attr/skip.hpp"

namespace quenzel::utils::attr::field_conversion {

using conversion::Conversion;
using empty::Empty;
using forward::Forward;
using skip::Skip;
using types::Types;

class FieldConversion : public ParseMultiple<FieldConversion> {
 public:
  using Either = either::Either<Empty, either::Either<Skip, Conversion::Either>>;

  FieldConversion(Empty value) : v_(std::move(value)) {}
  FieldConversion(Skip value) : v_(std::move(value)) {}
  FieldConversion(Forward value) : v_(std::move(value)) {}
  FieldConversion(Types value) : v_(std::move(value)) {}
  // Forward gives Forward, Types gives Types.
  FieldConversion(Conversion value);
  explicit FieldConversion(Either value);
  Either into_either() &&;
  // Forward and Types give the Conversion of the same kind; Empty and Skip
  // give none.
  std::optional<Conversion> into_conversion() &&;
  std::optional<Conversion> to_conversion() const { return FieldConversion(*this).into_conversion(); }

  // The alternative of kind T (Empty, Skip, Forward or Types), or null.
  template <class T>
  const T* get() const { return std::get_if<T>(&v_); }
  template <class T>
  T* get() { return std::get_if<T>(&v_); }
  template <class T>
  bool is() const { return std::holds_alternative<T>(v_); }

  template <class P>
  static SyntaxResult<FieldConversion> parse_attr_with(const SyntaxAttribute& attr, const P& parser) {
    SyntaxResult<Either> value = Either::parse_attr_with(attr, parser);
    if (!value) return std::move(value).error();
    return FieldConversion(std::move(*value));
  }
  static SyntaxResult<Spanning<FieldConversion>> merge_attrs(Spanning<FieldConversion> prev,
                                                             Spanning<FieldConversion> next, const Ident& name);

  friend bool operator==(const FieldConversion& a, const FieldConversion& b) { return a.v_ == b.v_; }

 private:
  std::variant<Empty, Skip, Forward, Types> v_;
};

}  // namespace quenzel::utils::attr::field_conversion
