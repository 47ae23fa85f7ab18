#include "src/into/attrs.hpp"

#include <string>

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
  value.owned.top_level = true;
  return value;
}

ConversionsAttribute ConversionsAttribute::from(Either<Empty, ConversionsAttribute> value) {
  if (value.is_left()) return default_value();
  return std::move(*value.right());
}

namespace {

void append(lang::SeparatedList<SyntaxType>& to, lang::SeparatedList<SyntaxType>&& from) {
  for (SyntaxType& ty : from) to.push(std::move(ty));
}

}  // namespace

SyntaxResult<ConversionsAttribute> ConversionsAttribute::parse(ParseInput& input) {
  ConversionsAttribute out;
  std::optional<SyntaxType> first_bare;
  bool has_kind = false;
  bool bare_without_comma = false;
  while (!input.is_empty()) {
    // A kind is recognised on its first identifier alone.
    Conversions* kind = nullptr;
    if (auto head = input.cursor().ident()) {
      const std::string_view word = head.token->text();
      if (word == "owned") kind = &out.owned;
      else if (word == "ref") kind = &out.ref_;
      else if (word == "ref_mut") kind = &out.ref_mut;
      if (kind) input.advance_to(head.rest);
    }
    if (kind) {
      has_kind = true;
      if (input.peek(lang::Peek::group(lang::Delimiter::Parenthesis))) {
        QZ_TRY(group, input.parenthesized());
        QZ_TRY(types, lang::SeparatedList<SyntaxType>::parse_terminated(group.content));
        append(kind->target_types, std::move(types));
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
    const std::string text = lang::to_string(*first_bare);
    return SyntaxError::over(*first_bare,
                             utils::concat({"mixing regular types with wrapped into `owned`/`ref`/`ref_mut` is not "
                                            "allowed, try wrapping this type into `owned(",
                                            text, "), ref(", text, "), ref_mut(", text, ")`"}));
  }
  return out;
}

SyntaxResult<Spanning<ConversionsAttribute>> ConversionsAttribute::merge_attrs(Spanning<ConversionsAttribute> prev,
                                                                               Spanning<ConversionsAttribute> next,
                                                                               const lang::Ident&) {
  const lang::Span span = prev.span().join(next.span());
  ConversionsAttribute merged = std::move(prev).into_inner();
  ConversionsAttribute later = std::move(next).into_inner();
  for (auto kind : {&ConversionsAttribute::owned, &ConversionsAttribute::ref_, &ConversionsAttribute::ref_mut}) {
    (merged.*kind).top_level = (merged.*kind).top_level || (later.*kind).top_level;
    append((merged.*kind).target_types, std::move((later.*kind).target_types));
  }
  return Spanning<ConversionsAttribute>(std::move(merged), span);
}

FieldAttribute FieldAttribute::skipped(Skip skip) {
  FieldAttribute out;
  out.skip.emplace(std::move(skip));
  return out;
}

FieldAttribute FieldAttribute::converting(ConversionsAttribute conversions) {
  FieldAttribute out;
  out.conversions.emplace(std::move(conversions));
  return out;
}

namespace {

// The part `member` of a spanned field attribute, with the attribute's span.
template <class T>
std::optional<Spanning<T>> part(Spanning<FieldAttribute>& attr, std::optional<T> FieldAttribute::*member) {
  std::optional<T>& value = (*attr).*member;
  if (!value) return std::nullopt;
  return Spanning<T>(std::move(*value), attr.span());
}

}  // namespace

SyntaxResult<Spanning<FieldAttribute>> FieldAttribute::merge_attrs(Spanning<FieldAttribute> prev,
                                                                   Spanning<FieldAttribute> next,
                                                                   const lang::Ident& name) {
  const lang::Span span = prev.span().join(next.span());
  QZ_TRY(skip, Skip::merge_opt_attrs(part(prev, &FieldAttribute::skip), part(next, &FieldAttribute::skip), name));
  QZ_TRY(conversions,
         ConversionsAttribute::merge_opt_attrs(part(prev, &FieldAttribute::conversions),
                                               part(next, &FieldAttribute::conversions), name));
  FieldAttribute out;
  if (skip) out.skip.emplace(std::move(*skip).into_inner());
  if (conversions) out.conversions.emplace(std::move(*conversions).into_inner());
  return Spanning<FieldAttribute>(std::move(out), span);
}

}  // namespace quenzel::into
