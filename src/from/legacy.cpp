#include "src/from/legacy.hpp"

#include <string>
#include <vector>

#include "src/utils/polyfill.hpp"
#include "src/utils/text.hpp"

namespace quenzel::from {

namespace {

// "(x, x)" for each of several fields, `x` alone for one field or none.
std::string per_field(std::string text, std::size_t fields) {
  if (fields <= 1) return text;
  std::string out = "(";
  for (std::size_t i = 0; i < fields; ++i) {
    if (i) out += ", ";
    out += text;
  }
  return out + ")";
}

}  // namespace

lang::SyntaxError legacy_error(lang::ParseInput& input, lang::Span span, const lang::FieldList& fields) {
  auto group = input.parenthesized();
  if (!group) return std::move(group).error();
  auto items = lang::SeparatedList<utils::polyfill::NestedMeta>::parse_terminated(group->content);
  if (!items) return std::move(items).error();

  std::vector<std::string> parts;
  for (const utils::polyfill::NestedMeta& item : *items) {
    std::string text;
    if (const lang::SyntaxLiteral* lit = item.lit()) {
      // Any other literal than a string has no type text of its own: it
      // is shown as written, like a path.
      auto string = lit->as_string();
      text = string ? string->value() : lang::to_string(*lit);
    } else {
      text = lang::to_string(*item.meta());
    }
    parts.push_back(per_field(std::move(text), fields.size()));
  }
  if (!fields.empty()) {
    std::string types;
    for (const lang::FieldDefinition& field : fields) {
      if (!types.empty()) types += ", ";
      types += lang::to_string(field.ty);
    }
    parts.push_back(fields.size() == 1 ? types : "(" + types + ")");
  }
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) text += ", ";
    text += parts[i];
  }
  return lang::SyntaxError(span, utils::concat({"legacy syntax, remove `types` and use `", text, "` instead"}));
}

}  // namespace quenzel::from
