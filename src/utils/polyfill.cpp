#include "src/utils/polyfill.hpp"

namespace quenzel::utils::polyfill {

using lang::Ident;
using lang::ParseInput;
using lang::SyntaxPath;
using lang::SyntaxResult;

PathOrKeyword::PathOrKeyword(const PathOrKeyword&) = default;
PathOrKeyword::PathOrKeyword(PathOrKeyword&&) noexcept = default;
PathOrKeyword& PathOrKeyword::operator=(const PathOrKeyword&) = default;
PathOrKeyword& PathOrKeyword::operator=(PathOrKeyword&&) noexcept = default;
PathOrKeyword::~PathOrKeyword() = default;

const SyntaxPath* PathOrKeyword::path() const { return v_.get_if<SyntaxPath>(); }
const Ident* PathOrKeyword::keyword() const { return v_.get_if<Ident>(); }

bool PathOrKeyword::is_ident(lang::Str text) const {
  if (const Ident* kw = keyword()) return *kw == text;
  return path()->is_ident(text);
}

const Ident* PathOrKeyword::get_ident() const {
  if (const Ident* kw = keyword()) return kw;
  return path()->get_ident();
}

SyntaxPath PathOrKeyword::to_path() const& { return PathOrKeyword(*this).into_path(); }

SyntaxPath PathOrKeyword::into_path() && {
  if (Ident* kw = v_.get_if<Ident>()) return SyntaxPath::from_ident(std::move(*kw));
  return std::move(*v_.get_if<SyntaxPath>());
}

void PathOrKeyword::to_tokens(lang::TokenStream& out) const {
  if (const Ident* kw = keyword())
    kw->to_tokens(out);
  else
    path()->to_tokens(out);
}

SyntaxResult<PathOrKeyword> PathOrKeyword::parse(ParseInput& input) {
  // The path is tried on a fork so that a failed attempt leaves `input` where it was. For `ref`
  // the path reader refuses the keyword, and parse_any_ident then takes it from the same position.
  // The path's own error is dropped, so a caller sees the identifier error.
  ParseInput fork = input.fork();
  // Parenthesised arguments are left out of the path: in `not(forward)` it ends after `not`, and
  // Meta::parse finds the group still waiting.
  if (SyntaxResult<SyntaxPath> path = SyntaxPath::parse_without_fn_args(fork)) {
    input.advance_to(fork);
    return PathOrKeyword(std::move(*path));
  }
  QZ_TRY(ident, input.parse_any_ident());
  return PathOrKeyword(std::move(ident));
}

void MetaList::to_tokens(lang::TokenStream& out) const {
  path.to_tokens(out);
  out.push(lang::Group(lang::Delimiter::Parenthesis, tokens));
}

Meta::Meta(const Meta&) = default;
Meta::Meta(Meta&&) noexcept = default;
Meta& Meta::operator=(const Meta&) = default;
Meta& Meta::operator=(Meta&&) noexcept = default;
Meta::~Meta() = default;

const PathOrKeyword* Meta::path_only() const { return v_.get_if<PathOrKeyword>(); }
const MetaList* Meta::list() const { return v_.get_if<MetaList>(); }

void Meta::to_tokens(lang::TokenStream& out) const {
  if (const MetaList* l = list())
    l->to_tokens(out);
  else
    path_only()->to_tokens(out);
}

SyntaxResult<Meta> Meta::parse(ParseInput& input) {
  QZ_TRY(head, PathOrKeyword::parse(input));
  if (!input.peek(lang::Peek::group(lang::Delimiter::Parenthesis))) return Meta(std::move(head));
  QZ_TRY(group, input.parenthesized());
  return Meta(MetaList{std::move(head), group.group->stream()});
}

NestedMeta::NestedMeta(const NestedMeta&) = default;
NestedMeta::NestedMeta(NestedMeta&&) noexcept = default;
NestedMeta& NestedMeta::operator=(const NestedMeta&) = default;
NestedMeta& NestedMeta::operator=(NestedMeta&&) noexcept = default;
NestedMeta::~NestedMeta() = default;

const Meta* NestedMeta::meta() const { return v_.get_if<Meta>(); }
const lang::SyntaxLiteral* NestedMeta::lit() const { return v_.get_if<lang::SyntaxLiteral>(); }

SyntaxResult<NestedMeta> NestedMeta::parse(ParseInput& input) {
  // `true` alone is a literal, but in `true = 1` the `=` one token further on makes it a head, so
  // the literal branch is skipped and Meta::parse takes `true` as a keyword.
  const bool boolean = input.peek_keyword("true") || input.peek_keyword("false");
  if (lang::SyntaxLiteral::peek(input) && !(boolean && input.peek_punct("=", 1))) {
    QZ_TRY(lit, lang::SyntaxLiteral::parse(input));
    return NestedMeta(std::move(lit));
  }
  // `::` counts as two tokens, so the identifier after it is looked for at offset 2.
  if (input.peek(lang::Peek::any_ident()) ||
      (input.peek_punct("::") && input.peek(lang::Peek::any_ident(), 2))) {
    QZ_TRY(meta, Meta::parse(input));
    return NestedMeta(std::move(meta));
  }
  return input.error("expected identifier or literal");
}

lang::SyntaxResult<lang::SeparatedList<Meta>> parse_meta_list(lang::ParseInput& input) {
  return lang::SeparatedList<Meta>::parse_terminated(input);
}

lang::SyntaxResult<lang::SeparatedList<NestedMeta>> parse_nested_meta_list(lang::ParseInput& input) {
  return lang::SeparatedList<NestedMeta>::parse_terminated(input);
}

}  // namespace quenzel::utils::polyfill
