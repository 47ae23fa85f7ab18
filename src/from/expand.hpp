// `#[derive(From)]`: `From` impls that build a struct, or each variant of
// an enum, from the values of its fields.
#pragma once

#include <cstddef>

#include "lang/optional.hpp"
#include "lang/string.hpp"
#include "lang/syntax/item.hpp"

namespace quenzel::utils::attr::field_conversion {
class FieldConversion;
}

namespace quenzel::from {

using utils::attr::field_conversion::FieldConversion;

// The generated code of the whole derive, or its first error.
lang::SyntaxResult<lang::TokenStream> expand(const lang::ItemDefinition& input, lang::Str trait_name);

struct Templates;

// The record of the struct or of one variant.
struct Expansion {
  const FieldConversion* attrs;  // absent: no `from` attribute
  const lang::Ident* ident;      // the item's identifier
  const lang::Ident* variant;    // absent for a struct
  const lang::FieldList* fields;
  const lang::ItemGenerics* generics;
  bool has_explicit_from;  // some variant has `#[from]`, `forward` or a type list

  // The impls of this record, possibly none.
  lang::SyntaxResult<lang::TokenStream> expand() const;
  // The same with the code templates of the whole derive call, lexed once.
  lang::SyntaxResult<lang::TokenStream> expand(const Templates& templates) const;

  // One initialiser element: (field name or null, field type, index or
  // none) to its tokens, ending with a comma, appended to the elements.
  // A plain function and its context, not std::function: each derive
  // call site would compile a whole wrapper.
  struct Element {
    void (*call)(const void* context, lang::TokenStream& out, const lang::Ident*, const lang::SyntaxType&,
                 lang::Optional<std::size_t>);
    const void* context;
  };

  // What follows the constructor path: nothing for a unit field list, else
  // the elements in the field list's own braces or parentheses (their
  // spans too). A lone field gets no index.
  lang::Optional<lang::Group> expand_fields(const Element& element) const;
  // The field types as one parenthesised list, `(T1, T2)` or `(T1)`.
  lang::Group field_types() const;
};

}  // namespace quenzel::from
