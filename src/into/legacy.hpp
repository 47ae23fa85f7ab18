// `Into`'s refusal of the retired `types(...)` form of its arguments.
#pragma once

#include <span>
#include <type_traits>

#include "lang/syntax/item.hpp"
#include "src/into/attrs.hpp"

namespace quenzel::into {

// Success unless the argument list ahead of `input` is in the retired form
// (`types(...)` at the top, or last inside `owned(...)`, `ref(...)`,
// `ref_mut(...)`); then an error at its first token that spells out the
// current form for `fields`. Reads a lookahead copy only.
lang::SyntaxResult<void> check_legacy_syntax(const lang::ParseInput& input,
                                             std::span<const lang::FieldDefinition> fields);

// The parser hook of every `into` attribute: the retired form is looked for
// before conversions are read; every other kind reads as usual.
struct ConsiderLegacySyntax {
  std::span<const lang::FieldDefinition> fields;  // the fields the attribute belongs to

  template <class K>
  lang::SyntaxResult<K> parse(lang::ParseInput& input) const {
    if constexpr (std::is_same_v<K, ConversionsAttribute>) QZ_CHECK(check_legacy_syntax(input, fields));
    return K::parse(input);
  }
};

}  // namespace quenzel::into
