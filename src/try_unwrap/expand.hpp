// `#[derive(TryUnwrap)]`: `try_unwrap_*` methods per enabled variant of an
// enum, with `_ref` and `_mut` forms on request, giving any other variant
// back inside a `quenzel::TryUnwrapError`.
#pragma once

#include "lang/string.hpp"
#include "lang/syntax/item.hpp"
#include "src/unwrap/expand.hpp"

namespace quenzel::try_unwrap {

lang::SyntaxResult<lang::TokenStream> expand(const lang::ItemDefinition& input, lang::Str trait_name);

// The same matching and returning of fields as `Unwrap`'s.
using unwrap::FieldInfo;
using unwrap::get_field_info;

// `match val { ... }` with one `Err` arm per variant of the enum.
lang::TokenStream failed_block(const utils::State& state, const lang::Ident& enum_ident, const lang::Ident& method);
lang::TokenStream failed_block(const unwrap::VariantPatterns& variants, const lang::Ident& enum_ident,
                               const lang::Ident& method);

}  // namespace quenzel::try_unwrap
