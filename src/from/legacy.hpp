// `From`'s refusal of the retired `#[from(types(...))]` form.
#pragma once

#include "lang/syntax/item.hpp"
#include "src/utils/attr/types.hpp"

namespace quenzel::from {

// Always an error, at `span` (the word `types`): "legacy syntax, remove
// `types` and use `...` instead", spelling out the current form for
// `fields`. `input` stands just after `types`.
lang::SyntaxError legacy_error(lang::ParseInput& input, lang::Span span, const lang::FieldList& fields);

// The hook through which every `from` attribute is read: before a type
// list is read it looks for the retired form (a lone word `types`, then
// `legacy_error`); every other kind reads as usual.
struct ConsiderLegacySyntax {
  const lang::FieldList* fields;

  // As the type-list hook of the kinds' out-of-line readers.
  utils::attr::types::TypesHook types_hook() const;
};

}  // namespace quenzel::from
