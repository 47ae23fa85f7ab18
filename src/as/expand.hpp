// `#[derive(AsRef)]` and `#[derive(AsMut)]`: one shared expansion, reading a
// struct's fields by reference (shared or mutable) into the field's own type,
// every type the field converts to, or a list of types.
#pragma once

#include <cstddef>

#include "lang/optional.hpp"
#include "lang/syntax/item.hpp"
#include "src/utils/attr/conversion.hpp"

namespace quenzel::as {

using utils::attr::conversion::Conversion;

// What the two derives differ in, made by their entry modules.
struct Context {
  const lang::Ident& trait_ident;              // `AsRef` or `AsMut`
  const lang::Ident& method_ident;             // `as_ref` or `as_mut`, also the attribute name
  const lang::Optional<lang::Ident>& mut_token;  // `mut`, for `AsMut` only
};

// The generated impls of every field that takes part, or the first error.
lang::SyntaxResult<lang::TokenStream> expand(const lang::ItemDefinition& input, const Context& context);

enum class ImplKind {
  Direct,       // a reference to the field
  Forwarded,    // the field type's own impl, required by a where-predicate
  Specialized,  // picked by `quenzel::__private::Conv` where the types are concrete
};

struct Templates;

// One field that takes part, with the target types it serves.
struct Expansion {
  const lang::Ident& trait_ident;
  const lang::Ident& method_ident;
  const lang::Optional<lang::Ident>& mut_token;
  const lang::Ident& ident;  // the item's
  const lang::ItemGenerics& generics;
  const lang::FieldDefinition& field;
  std::size_t field_index;
  // Absent: the field's own type. Forward: every type the field converts
  // to. Types: the listed ones.
  const Conversion* conversions;

  // One impl per target type.
  void to_tokens(lang::TokenStream& out) const;
  // The same with the code templates of the whole derive call, lexed once.
  void to_tokens(lang::TokenStream& out, const Templates& templates) const;
};

}  // namespace quenzel::as
