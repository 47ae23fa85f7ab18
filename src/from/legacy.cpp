#include "src/from/legacy.hpp"

#include "lang/string.hpp"
#include "src/utils/polyfill.hpp"
#include "src/utils/text.hpp"

namespace quenzel::from {

using lang::SyntaxResult;

lang::SyntaxError legacy_error(lang::ParseInput& input, lang::Span span, const lang::FieldList& fields) {
  auto group = input.parenthesized();
  if (!group) return std::move(group).error();
  auto items = utils::polyfill::parse_nested_meta_list(group->content);
  if (!items) return std::move(items).error();

  utils::Joined parts;
  for (const utils::polyfill::NestedMeta& item : *items) {
    lang::String text;
    if (const lang::SyntaxLiteral* lit = item.lit()) {
      // Any other literal than a string has no type text of its own: it
      // is shown as written, like a path.
      auto string = lit->as_string();
      text = string ? string->value() : lang::to_string(*lit);
    } else {
      text = lang::to_string(*item.meta());
    }
    parts.add(utils::per_field(text, fields.size()));
  }
  if (!fields.empty()) {
    utils::Joined types;
    for (const lang::FieldDefinition& field : fields) types.add(lang::to_string(field.ty));
    parts.add(fields.size() == 1 ? types.text() : utils::concat({"(", types.text(), ")"}));
  }
  return lang::SyntaxError(span,
                           utils::concat({"legacy syntax, remove `types` and use `", parts.text(), "` instead"}));
}

namespace {

SyntaxResult<utils::attr::types::Types> parse_types(lang::ParseInput& input, const void* fields) {
  lang::ParseInput fork = input.fork();
  // Only the lone word counts: `types::Legacy` and `types<T>` are types.
  if (auto path = lang::SyntaxPath::parse_without_fn_args(fork); path && path->is_ident("types"))
    return legacy_error(fork, input.span(), *static_cast<const lang::FieldList*>(fields));
  return utils::attr::types::Types::parse(input);
}

}  // namespace

utils::attr::types::TypesHook ConsiderLegacySyntax::types_hook() const { return {&parse_types, fields}; }

}  // namespace quenzel::from
