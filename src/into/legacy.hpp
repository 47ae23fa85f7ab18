// `Into`'s refusal of the retired `types(...)` form of its arguments.
#pragma once


#include "lang/syntax/item.hpp"

namespace quenzel::into {

// Success unless the argument list ahead of `input` is in the retired form
// (`types(...)` at the top, or last inside `owned(...)`, `ref(...)`,
// `ref_mut(...)`); then an error at its first token that spells out the
// current form for `fields`. Reads a lookahead copy only.
lang::SyntaxResult<void> check_legacy_syntax(const lang::ParseInput& input,
                                             lang::Slice<lang::FieldDefinition> fields);

}  // namespace quenzel::into
