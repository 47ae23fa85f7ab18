// Checks a type listed in `#[from(...)]` or `#[into(...)]` against the
// fields it converts from or to, and yields one type per field.
#pragma once

#include <concepts>
#include <cstddef>

#include "lang/syntax/error.hpp"
#include "lang/syntax/item.hpp"
#include "lang/vec.hpp"

namespace quenzel::utils::fields_ext {

// The number of fields of a field collection.
inline std::size_t len(const lang::FieldList& fields) { return fields.size(); }
inline std::size_t len(const lang::Vec<const lang::FieldDefinition*>& fields) { return fields.size(); }
inline std::size_t len(const lang::Vec<const lang::SyntaxType*>& types) { return types.size(); }

template <class T>
concept Len = requires(const T& fields) {
  { len(fields) } -> std::convertible_to<std::size_t>;
};

struct FieldsExt {
  // With two or more fields `ty` must be a tuple of exactly that many
  // elements. On success: the tuple's elements, or `ty` itself when it is
  // no tuple (whatever the number of fields), borrowed from `ty`.
  template <Len Fields>
  static lang::SyntaxResult<lang::Slice<lang::SyntaxType>> validate_type(
      const Fields& fields, const lang::SyntaxType& ty) {
    return validate_type_for(len(fields), ty);
  }

  static lang::SyntaxResult<lang::Slice<lang::SyntaxType>> validate_type_for(
      std::size_t fields, const lang::SyntaxType& ty);
};

}  // namespace quenzel::utils::fields_ext
