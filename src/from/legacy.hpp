// `From`'s refusal of the retired `#[from(types(...))]` form.
#pragma once

#include <type_traits>

#include "lang/syntax/item.hpp"
#include "src/utils/attr/types.hpp"

namespace quenzel::from {

// Always an error, at `span` (the word `types`): "legacy syntax, remove
// `types` and use `...` instead", spelling out the current form for
// `fields`. `input` stands just after `types`.
lang::SyntaxError legacy_error(lang::ParseInput& input, lang::Span span, const lang::FieldList& fields);

// The parser hook of every `from` attribute: before a type list is read it
// looks for the retired form; every other kind reads as usual.
struct ConsiderLegacySyntax {
  const lang::FieldList* fields;

  template <class K>
  lang::SyntaxResult<K> parse(lang::ParseInput& input) const {
    if constexpr (std::is_same_v<K, utils::attr::types::Types>) {
      lang::ParseInput fork = input.fork();
      // Only the lone word counts: `types::Legacy` and `types<T>` are types.
      if (auto path = lang::SyntaxPath::parse_without_fn_args(fork); path && path->is_ident("types"))
        return legacy_error(fork, input.span(), *fields);
    }
    return K::parse(input);
  }
};

}  // namespace quenzel::from
