// The bounds attribute, the container attributes of one level with their
// merge, and the test whether a type mentions the item's type parameters.
#include "lang/syntax/lit.hpp"
#include "src/fmt/fmt.hpp"
#include "src/utils/text.hpp"

namespace quenzel::fmt {

using lang::ParseInput;
using lang::SyntaxError;
using lang::SyntaxResult;
using utils::spanning::Spanning;

// ---------------------------------------------------------------- bounds attribute

BoundsAttribute::BoundsAttribute() = default;
BoundsAttribute::BoundsAttribute(BoundsAttribute&&) noexcept = default;
BoundsAttribute& BoundsAttribute::operator=(BoundsAttribute&&) noexcept = default;
BoundsAttribute::~BoundsAttribute() = default;

ContainerAttributes::ContainerAttributes() = default;
ContainerAttributes::ContainerAttributes(ContainerAttributes&&) noexcept = default;
ContainerAttributes& ContainerAttributes::operator=(ContainerAttributes&&) noexcept = default;
ContainerAttributes::~ContainerAttributes() = default;

SyntaxResult<void> BoundsAttribute::check_legacy_fmt(const ParseInput& input) {
  if (!input.peek_keyword("bound") || !input.peek_punct("=", 1)) return {};
  ParseInput fork = input.fork();
  if (!fork.parse_any_ident() || !lang::Eq::parse(fork)) return {};
  auto lit = lang::SyntaxLiteral::parse(fork);
  if (!lit) return {};
  lang::Optional<lang::SyntaxStringLiteral> s = lit->as_string();
  if (!s) return {};
  return SyntaxError(input.span(), utils::concat({"legacy syntax, use `bound(", s->value(), ")` instead"}));
}

// Accepts `bound(...)`, `bounds(...)` and `where(...)` alike. The legacy check comes first because
// `bound = "..."` would pass the name test and then fail only at the missing parenthesis. Tokens
// after the closing parenthesis stay in input for the caller.
SyntaxResult<BoundsAttribute> BoundsAttribute::parse(ParseInput& input) {
  QZ_CHECK(check_legacy_fmt(input));
  // As a keyword, `where` is taken on its own, before the path parser sees the input.
  if (input.peek_keyword("where")) {
    QZ_CHECK(input.parse_keyword("where"));
  } else {
    QZ_TRY(path, lang::SyntaxPath::parse(input));
    if (!path.is_ident("bound") && !path.is_ident("bounds"))
      return utils::error_over(path, "unknown attribute argument, expected `bound(...)`");
  }
  QZ_TRY(group, input.parenthesized());
  QZ_TRY(predicates, lang::SeparatedList<lang::WherePredicate>::parse_terminated(group.content));
  BoundsAttribute out;
  out.predicates = std::move(predicates);
  return out;
}

// ---------------------------------------------------------------- container attributes

SyntaxResult<ContainerAttributes> ContainerAttributes::parse(ParseInput& input) {
  // Runs before both parsers, since an old-style format would otherwise be reported with the error
  // of the bounds list.
  QZ_CHECK(FmtAttribute::check_legacy_fmt(input));
  // The format first, on a copy; its error is never shown, the bounds
  // list's is.
  ParseInput fork = input.fork();
  if (SyntaxResult<FmtAttribute> fmt = FmtAttribute::parse(fork)) {
    // Only a successful format parse moves input; after a failure the bounds parser starts again
    // at the same token.
    input.advance_to(fork);
    ContainerAttributes out;
    out.fmt = std::move(*fmt);
    return out;
  }
  // A single attribute therefore yields a format or bounds, not both; merge_attrs is what combines
  // them.
  QZ_TRY(bounds, BoundsAttribute::parse(input));
  ContainerAttributes out;
  out.bounds = std::move(bounds);
  return out;
}

// Folds two attributes of the same level into one: at most one format may exist, while bounds add
// up. A format in one and `bound(T: Debug)` in the other give a result holding both.
SyntaxResult<Spanning<ContainerAttributes>> ContainerAttributes::merge_attrs(Spanning<ContainerAttributes> prev,
                                                                          Spanning<ContainerAttributes> next,
                                                                          const lang::Ident& name) {
  if (prev->fmt && next->fmt)
    return SyntaxError(next.span(),
                       utils::concat({"multiple `#[", name.text(), "(\"...\", ...)]` attributes aren't allowed"}));
  // The joined span is computed first, because the two lines below move the contents out of prev
  // and next.
  const lang::Span span = prev.span().join(next.span());
  ContainerAttributes merged = std::move(prev).into_inner();
  ContainerAttributes later = std::move(next).into_inner();
  // Cannot overwrite an earlier format, as the case where both have one has already returned.
  if (later.fmt) merged.fmt = std::move(later.fmt);
  // Appended in source order and not compared, so a predicate written twice stays twice.
  for (lang::WherePredicate& p : later.bounds.predicates) merged.bounds.predicates.push(std::move(p));
  return Spanning<ContainerAttributes>(std::move(merged), span);
}

// ---------------------------------------------------------------- contains_generics

namespace {

using Params = lang::Vec<const lang::Ident*>;

// Compares the identifiers and not their addresses, because the one in a type is a different
// object from the one in the parameter list.
bool is_param(const lang::Ident& ident, const Params& params) {
  for (const lang::Ident* p : params)
    if (*p == ident) return true;
  return false;
}

// Declared ahead because the walk is mutually recursive: types lead to paths, and the arguments of
// a path lead back to types.
bool in_type(const lang::SyntaxType& ty, const Params& params);

// A function without a written return type has a null type here and mentions nothing.
bool in_return(const lang::ReturnType& output, const Params& params) {
  const lang::SyntaxType* ty = output.type();
  return ty && in_type(*ty, params);
}

// A segment with arguments is judged by them and not by its own name: `Vec<Option<T>>` is found
// through Vec's argument, then Option's.
bool in_path(const lang::SyntaxPath& path, const Params& params) {
  std::size_t i = 0;
  for (const lang::PathSegment& seg : path.segments) {
    const std::size_t index = i++;
    if (seg.arguments.is_none()) {
      // Only the first segment names a parameter: `T::Output`, not `module::T`.
      if (index == 0 && is_param(seg.ident, params)) return true;
    } else if (const lang::AngleBracketedArgs* angle = seg.arguments.angle_bracketed()) {
      // Looks at type arguments and at associated types such as `Item = T`; an argument that is
      // neither is passed over.
      for (const lang::GenericArgument& arg : angle->args) {
        if (const lang::SyntaxType* t = arg.type(); t && in_type(*t, params)) return true;
        if (const lang::AssocType* a = arg.assoc_type(); a && in_type(a->ty, params)) return true;
      }
    } else if (const lang::ParenthesizedArgs* paren = seg.arguments.parenthesized()) {
      // Covers the `Fn(A) -> B` form, where a parameter may stand among the inputs or in the
      // output.
      for (const lang::SyntaxType& input : paren->inputs)
        if (in_type(input, params)) return true;
      if (in_return(paren->output, params)) return true;
    }
  }
  return false;
}

// Only trait bounds are searched, so `dyn Tr<T> + 'a` is decided by `Tr<T>`.
bool in_bounds(const lang::Bounds& bounds, const Params& params) {
  for (const lang::TypeParamBound& b : bounds)
    if (const lang::TraitBound* t = b.trait(); t && in_path(t->path, params)) return true;
  return false;
}

bool in_type(const lang::SyntaxType& ty, const Params& params) {
  if (const auto* n = ty.get<lang::TypePath>()) {
    // In `<T as Tr>::Out` the parameter stands in the qualified self type, outside the path, so it
    // needs a look of its own.
    if (n->qself && in_type(*n->qself->ty, params)) return true;
    if (const lang::Ident* ident = n->path.get_ident()) return is_param(*ident, params);
    return in_path(n->path, params);
  }
  if (const auto* n = ty.get<lang::TypeReference>()) return in_type(*n->elem, params);
  if (const auto* n = ty.get<lang::TypeTuple>()) {
    for (const lang::SyntaxType& elem : n->elems)
      if (in_type(elem, params)) return true;
    return false;
  }
  if (const auto* n = ty.get<lang::TypeSlice>()) return in_type(*n->elem, params);
  // Only the element type counts; the length expression of an array is not searched.
  if (const auto* n = ty.get<lang::TypeArray>()) return in_type(*n->elem, params);
  if (const auto* n = ty.get<lang::TypePtr>()) return in_type(*n->elem, params);
  if (const auto* n = ty.get<lang::TypeParen>()) return in_type(*n->elem, params);
  if (const auto* n = ty.get<lang::TypeGroup>()) return in_type(*n->elem, params);
  if (const auto* n = ty.get<lang::TypeBareFn>()) {
    for (const lang::BareFnArg& arg : n->inputs)
      if (in_type(*arg.ty, params)) return true;
    return in_return(n->output, params);
  }
  if (const auto* n = ty.get<lang::TypeTraitObject>()) return in_bounds(n->bounds, params);
  // impl Trait, `_`, macros, `!` and verbatim tokens.
  return false;
}

}  // namespace

// With no type parameters the answer is false at once, without walking the type.
bool contains_generics(const lang::SyntaxType& ty, const Params& type_params) {
  return !type_params.empty() && in_type(ty, type_params);
}

bool contains_generics(const lang::SyntaxPath& path, const Params& type_params) {
  return !type_params.empty() && in_path(path, type_params);
}

}  // namespace quenzel::fmt
