// `#[derive(Constructor)]`: an inherent `const fn new` taking one argument
// per field, in declaration order.
#pragma once

#include <utility>

#include "lang/string.hpp"
#include "lang/syntax/item.hpp"
#include "lang/vec.hpp"

namespace quenzel::constructor {

// The whole expansion; `trait_name` is not used. Enums and unions panic.
lang::TokenStream expand(const lang::ItemDefinition& input, lang::Str trait_name);

// The body of `new` and its parameters, for named fields (or none, for a
// unit struct): `Ident { a: a, b: b }` with the parameters `a`, `b`.
std::pair<lang::TokenStream, lang::Vec<lang::Ident>> struct_body(
    const lang::Ident& ident, lang::Slice<const lang::FieldDefinition*> fields);

// The same for unnamed fields: `Ident(__0, __1)` with the parameters `__0`, `__1`.
std::pair<lang::TokenStream, lang::Vec<lang::Ident>> tuple_body(
    const lang::Ident& ident, lang::Slice<const lang::FieldDefinition*> fields);

}  // namespace quenzel::constructor
