// `#[derive(Into)]`: `From` impls that turn a struct, or a reference to it,
// into a tuple of (references to) its fields' types, or into named types.
#pragma once

#include <cstddef>
#include <utility>

#include "lang/string.hpp"
#include "lang/syntax/item.hpp"
#include "lang/vec.hpp"
#include "src/into/attrs.hpp"

namespace quenzel::into {

// The generated code of the whole derive, or its first error.
lang::SyntaxResult<lang::TokenStream> expand(const lang::ItemDefinition& input, lang::Str trait_name);

struct Templates;

// One group of conversions: of one field, or of the fields that the
// struct-level conversions take.
struct Expansion {
  const lang::Ident* ident;            // the struct's identifier
  const lang::ItemGenerics* generics;  // the struct's generics
  // Each field with its position in the struct's whole field list.
  lang::Vec<std::pair<std::size_t, const lang::FieldDefinition*>> fields;
  ConversionsAttribute conversions;

  // The impls, kind by kind (`owned`, `ref`, `ref_mut`), target by target.
  lang::SyntaxResult<lang::TokenStream> expand() const;
  // The same with the code templates of the whole derive call, lexed once.
  lang::SyntaxResult<lang::TokenStream> expand(const Templates& templates) const;
};

}  // namespace quenzel::into
