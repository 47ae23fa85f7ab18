#include "src/into/attrs.hpp"

#include "lang/string.hpp"
#include "src/into/legacy.hpp"
#include "src/utils/attr/empty.hpp"
#include "src/utils/attr/types.hpp"
#include "src/utils/text.hpp"

namespace quenzel::into {

using lang::ParseInput;
using lang::SyntaxError;
using lang::SyntaxResult;
using lang::SyntaxType;

ConversionsAttribute::ConversionsAttribute() = default;
QZ_VALUE_DEFAULTS(ConversionsAttribute);
FieldAttribute::FieldAttribute() = default;
QZ_VALUE_DEFAULTS(FieldAttribute);

ConversionsAttribute ConversionsAttribute::default_value() {
  ConversionsAttribute value;
  // This flag is what sets a bare attribute apart from an empty list, which leaves all three kinds
  // empty.
  value.owned.top_level = true;
  return value;
}

namespace {

// Moves the elements of `from` behind those of `to`, keeping both orders; duplicates are kept.
void append(lang::SeparatedList<SyntaxType>& to, lang::SeparatedList<SyntaxType>&& from) {
  for (SyntaxType& ty : from) to.push(std::move(ty));
}

}  // namespace

SyntaxResult<ConversionsAttribute> ConversionsAttribute::parse(ParseInput& input) {
  ConversionsAttribute out;
  lang::Optional<SyntaxType> first_bare;
  bool has_kind = false;
  bool bare_without_comma = false;
  while (!input.is_empty()) {
    // A kind is recognised on its first identifier alone.
    Conversions* kind = nullptr;
    if (auto head = input.cursor().ident()) {
      const lang::Str word = head.token->text();
      if (word == "owned") kind = &out.owned;
      else if (word == "ref") kind = &out.ref_;
      else if (word == "ref_mut") kind = &out.ref_mut;
      if (kind) input.advance_to(head.rest);
    }
    if (kind) {
      has_kind = true;
      if (input.peek(lang::Peek::group(lang::Delimiter::Parenthesis))) {
        QZ_TRY(group, input.parenthesized());
        QZ_TRY(types, utils::attr::types::Types::parse(group.content));
        append(kind->target_types, std::move(types.types));
      } else {
        kind->top_level = true;
      }
    } else {
      // Two types in a row need a comma between them, as in any type list.
      if (bare_without_comma) return input.error("expected `,`");
      QZ_TRY(ty, SyntaxType::parse(input));
      if (!first_bare) first_bare = ty;
      out.owned.target_types.push(std::move(ty));
    }
    const bool comma = input.peek_punct(",");
    if (comma) QZ_CHECK(lang::Comma::parse(input));
    bare_without_comma = !kind && !comma;
  }
  if (has_kind && first_bare) {
    const lang::String text = lang::to_string(*first_bare);
    return utils::error_over(*first_bare,
                             utils::concat({"mixing regular types with wrapped into `owned`/`ref`/`ref_mut` is not "
                                            "allowed, try wrapping this type into `owned(",
                                            text, "), ref(", text, "), ref_mut(", text, ")`"}));
  }
  return out;
}

void ConversionsAttribute::merge(ConversionsAttribute&& later) {
  for (auto kind : {&ConversionsAttribute::owned, &ConversionsAttribute::ref_, &ConversionsAttribute::ref_mut}) {
    (this->*kind).top_level = (this->*kind).top_level || (later.*kind).top_level;
    // The earlier attribute's types stay first. The same type given in two attributes is listed
    // twice.
    append((this->*kind).target_types, std::move((later.*kind).target_types));
  }
}

SyntaxResult<ConversionsAttribute> ConsiderLegacySyntax::parse(ParseInput& input) const {
  QZ_CHECK(check_legacy_syntax(input, fields));
  return ConversionsAttribute::parse(input);
}

namespace {

using lang::SyntaxAttribute;
using utils::attr::empty::Empty;
using utils::spanning::Spanning;

// One attribute's argument list as conversions, through the hook.
SyntaxResult<ConversionsAttribute> parse_conversions(const SyntaxAttribute& attr,
                                                     lang::Slice<lang::FieldDefinition> fields) {
  const ConsiderLegacySyntax hook{fields};
  return attr.parse_args_with([&](ParseInput& input) { return hook.parse(input); });
}

// `#[into()]` is not bare: it has a list, though an empty one, and goes to the parser.
bool is_bare(const SyntaxAttribute& attr) { return attr.form() == SyntaxAttribute::Form::Path; }

}  // namespace

SyntaxResult<void> parse_struct_attrs(lang::Optional<ConversionsAttribute>& out,
                                      const lang::Vec<SyntaxAttribute>& attrs, const lang::Ident& name,
                                      lang::Slice<lang::FieldDefinition> fields) {
  const SyntaxAttribute* bare = nullptr;  // the first bare attribute, once one is read
  for (const SyntaxAttribute& attr : attrs) {
    if (!attr.path.is_ident(name.text())) continue;
    if (is_bare(attr)) {
      if (out) return utils::attr::single_kind_error(attr.span(), name);
      if (bare)
        return Empty::merge_attrs(Spanning<Empty>(Empty{}, bare->span()), Spanning<Empty>(Empty{}, attr.span()), name)
            .error();
      bare = &attr;
      continue;
    }
    QZ_TRY(value, parse_conversions(attr, fields));
    if (bare) return utils::attr::single_kind_error(attr.span(), name);
    if (out)
      out->merge(std::move(value));
    else
      out.emplace(std::move(value));
  }
  if (bare) out.emplace(ConversionsAttribute::default_value());
  return {};
}

SyntaxResult<void> parse_field_attrs(lang::Optional<FieldAttribute>& out, const lang::Vec<SyntaxAttribute>& attrs,
                                     const lang::Ident& name, lang::Slice<lang::FieldDefinition> field) {
  for (const SyntaxAttribute& attr : attrs) {
    if (!attr.path.is_ident(name.text())) continue;
    // A bare attribute is no `skip`, whose list it lacks.
    lang::Optional<Skip> skip;
    lang::Optional<ConversionsAttribute> conversions;
    if (is_bare(attr)) {
      conversions.emplace(ConversionsAttribute::default_value());
    } else if (SyntaxResult<Skip> read = attr.parse_args_with(&Skip::parse)) {
      skip.emplace(*read);
    } else {
      QZ_TRY(value, parse_conversions(attr, field));
      conversions.emplace(std::move(value));
    }
    if (!out) out.emplace();
    if (skip) {
      if (out->skip)
        return Skip::merge_attrs(Spanning<Skip>(*out->skip, attr.span()), Spanning<Skip>(*skip, attr.span()), name)
            .error();
      out->skip = skip;
    }
    if (conversions) {
      if (out->conversions)
        out->conversions->merge(std::move(*conversions));
      else
        out->conversions = std::move(conversions);
    }
  }
  return {};
}

}  // namespace quenzel::into
