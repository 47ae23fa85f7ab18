#include "src/into/legacy.hpp"

#include "lang/optional.hpp"
#include "lang/string.hpp"
#include "lang/vec.hpp"
#include "src/utils/polyfill.hpp"
#include "src/utils/text.hpp"

namespace quenzel::into {

namespace {

using utils::polyfill::Meta;
using utils::polyfill::MetaList;
using utils::polyfill::NestedMeta;

using Texts = lang::Optional<lang::Vec<lang::String>>;
using utils::concat;
using utils::join;

// `types(...)` into `to`; false when `list` is something else.
bool read_types(const MetaList& list, Texts& to) {
  // On false `to` may already hold some items; both callers return at once and drop them.
  if (!list.path.is_ident("types")) return false;
  auto items = list.parse_args_with(utils::polyfill::parse_nested_meta_list);
  if (!items) return false;
  for (const NestedMeta& item : *items) {
    // Created with the first item, so `types()` alone leaves `to` unset.
    if (!to) to.emplace();
    if (const lang::SyntaxLiteral* lit = item.lit()) {
      // Strings carry types that are not paths: `"&str"` adds `&str`.
      auto string = lit->as_string();
      if (!string) return false;
      to->push_back(string->value());
    } else if (const utils::polyfill::PathOrKeyword* path = item.meta()->path_only()) {
      to->push_back(lang::to_string(*path));
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

lang::SyntaxResult<void> check_legacy_syntax(const lang::ParseInput& input,
                                             lang::Slice<lang::FieldDefinition> fields) {
  const lang::Span span = input.span();
  lang::ParseInput fork = input.fork();
  auto items = utils::polyfill::parse_meta_list(fork);
  if (!items) return {};

  static constexpr const char* kKinds[] = {"owned", "ref", "ref_mut"};
  Texts top;
  Texts kinds[3];
  for (const Meta& item : *items) {
    std::size_t k = 0;
    while (k < 3 && !item.path().is_ident(kKinds[k])) ++k;
    if (k < 3) {
      const MetaList* list = item.list();
      if (!list) {
        if (!kinds[k]) kinds[k].emplace();
        continue;
      }
      auto nested = list->parse_args_with(utils::polyfill::parse_nested_meta_list);
      if (!nested || nested->empty()) return {};
      // Only the last item can be the retired list.
      const Meta* last = nested->back().meta();
      if (!last || !last->list() || !read_types(*last->list(), kinds[k])) return {};
    } else if (!item.list() || !read_types(*item.list(), top)) {
      return {};
    }
  }

  const auto non_empty = [](const Texts& texts) { return texts && !texts->empty(); };
  if (!non_empty(top) && !non_empty(kinds[0]) && !non_empty(kinds[1]) && !non_empty(kinds[2])) return {};

  if (!kinds[0] && !kinds[1] && !kinds[2])
    return lang::SyntaxError(span, concat({"legacy syntax, remove `types` and use `", join(*top), "` instead"}));

  const std::size_t n = fields.size();
  lang::Optional<lang::String> fields_text;
  if (n == 1) {
    fields_text = lang::to_string(fields[0].ty);
  } else if (n > 1) {
    utils::Joined types;
    for (const lang::FieldDefinition& field : fields) types.add(lang::to_string(field.ty));
    fields_text = concat({"(", types.text(), ")"});
  }

  utils::Joined suggestions;
  for (std::size_t k = 0; k < 3; ++k) {
    if (!kinds[k]) continue;
    if (!non_empty(top) && kinds[k]->empty()) {
      suggestions.add(kKinds[k]);
      continue;
    }
    utils::Joined parts;
    for (const lang::String& text : *kinds[k]) parts.add(utils::per_field(text, n));
    if (top)
      for (const lang::String& text : *top) parts.add(utils::per_field(text, n));
    if (fields_text) parts.add(*fields_text);
    suggestions.add(concat({kKinds[k], "(", parts.text(), ")"}));
  }
  return lang::SyntaxError(span, concat({"legacy syntax, use `", suggestions.text(), "` instead"}));
}

}  // namespace quenzel::into
