/*
 * Reads lists of types and joins those of repeated attributes, so a repeat extends the list where
 * the framework's default would refuse it.
 */
#include "src/utils/attr/types.hpp"

namespace quenzel::utils::attr::types {

Types::Types() = default;
Types::Types(lang::SeparatedList<lang::SyntaxType> list) : types(std::move(list)) {}
QZ_VALUE_DEFAULTS(Types);

SyntaxResult<Types> Types::parse(ParseInput& input) {
  QZ_TRY(list, lang::SeparatedList<lang::SyntaxType>::parse_terminated(input));
  return Types(std::move(list));
}

SyntaxResult<Spanning<Types>> Types::merge_attrs(Spanning<Types> prev, Spanning<Types> next, const Ident&) {
  // Taken first, while both wrappers are intact; the next lines move their contents out.
  const Span span = prev.span().join(next.span());
  Types merged = std::move(prev).into_inner();
  Types later = std::move(next).into_inner();
  for (lang::SyntaxType& ty : later.types) merged.types.push(std::move(ty));
  return Spanning<Types>(std::move(merged), span);
}

TypesHook TypesHook::plain() {
  // A lambda without captures converts to the plain function pointer; it ignores its context, so
  // null will do.
  return {[](ParseInput& input, const void*) { return Types::parse(input); }, nullptr};
}

}  // namespace quenzel::utils::attr::types
