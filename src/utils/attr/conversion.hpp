// `forward` or a type list: the item-level attribute of `From`, `AsRef` and
// `AsMut`. Read and merged as `Either<Forward, Types>`.
#pragma once

#include <variant>

#include "src/utils/attr/forward.hpp"
#include "src/utils/attr/types.hpp"
#include "src/utils/either.hpp"

namespace quenzel::utils::attr::conversion {

using forward::Forward;
using types::Types;

class Conversion : public ParseMultiple<Conversion> {
 public:
  using Either = either::Either<Forward, Types>;

  Conversion(Forward value) : v_(std::move(value)) {}
  Conversion(Types value) : v_(std::move(value)) {}
  explicit Conversion(Either value);
  Either into_either() &&;

  // The alternative of kind T (Forward or Types), or null.
  template <class T>
  const T* get() const { return std::get_if<T>(&v_); }
  template <class T>
  T* get() { return std::get_if<T>(&v_); }
  template <class T>
  bool is() const { return std::holds_alternative<T>(v_); }

  template <class P>
  static SyntaxResult<Conversion> parse_attr_with(const SyntaxAttribute& attr, const P& parser) {
    SyntaxResult<Either> value = Either::parse_attr_with(attr, parser);
    if (!value) return std::move(value).error();
    return Conversion(std::move(*value));
  }
  static SyntaxResult<Spanning<Conversion>> merge_attrs(Spanning<Conversion> prev, Spanning<Conversion> next,
                                                        const Ident& name);

  friend bool operator==(const Conversion& a, const Conversion& b) { return a.v_ == b.v_; }

 private:
  std::variant<Forward, Types> v_;
};

}  // namespace quenzel::utils::attr::conversion
