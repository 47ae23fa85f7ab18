// Small helpers over field lists: numbered bindings, fields as plain lists
// of references, and their identifiers and types.
#pragma once

#include <cstddef>

#include "lang/string.hpp"
#include "lang/syntax/item.hpp"
#include "lang/vec.hpp"

namespace quenzel::utils {

using FieldRefs = lang::Vec<const lang::FieldDefinition*>;

// `__{prefix}0`, `__{prefix}1`, ...: `count` identifiers with the call-site span.
lang::Vec<lang::Ident> numbered_vars(std::size_t count, lang::Str prefix);

// The fields of a named or of an unnamed field list, in declaration order,
// borrowed from the item definition.
FieldRefs named_to_vec(const lang::FieldList& fields);
FieldRefs unnamed_to_vec(const lang::FieldList& fields);

// Each field's identifier, in order; only named fields may be passed.
lang::Vec<const lang::Ident*> field_idents(lang::Slice<const lang::FieldDefinition*> fields);

// Each field's type, in order, as a view borrowing the fields. A plain
// iterator rather than a ranges view: clang 14 cannot compile libstdc++ 12's.
struct FieldTypes {
  struct Iterator {
    const lang::FieldDefinition* const* at;
    const lang::SyntaxType& operator*() const { return (*at)->ty; }
    Iterator& operator++() {
      ++at;
      return *this;
    }
    bool operator==(const Iterator&) const = default;
  };
  lang::Slice<const lang::FieldDefinition*> fields;
  Iterator begin() const { return {fields.data()}; }
  Iterator end() const { return {fields.data() + fields.size()}; }
};

FieldTypes get_field_types_iter(lang::Slice<const lang::FieldDefinition*> fields);

lang::Vec<const lang::SyntaxType*> get_field_types(lang::Slice<const lang::FieldDefinition*> fields);

}  // namespace quenzel::utils
