// Construction, copying and comparison of the type nodes, apart from their
// grammar: the fifteen-way variant's code is a large unit of its own.
#include "lang/syntax/detail.hpp"

namespace quenzel::lang {

// Bounds of different kinds are unequal. The index check has to come first: once it passes,
// finding an alternative in a means b holds the same one, so b's accessor can be dereferenced as
// well. Verbatim tokens go through same_tokens, the other two kinds through their own ==, and the
// last line relies on a lifetime being all that remains.
bool operator==(const TypeParamBound& a, const TypeParamBound& b) {
  if (a.v.index() != b.v.index()) return false;
  if (a.verbatim()) return same_tokens(*a.verbatim(), *b.verbatim());
  if (a.trait()) return *a.trait() == *b.trait();
  return *a.lifetime() == *b.lifetime();
}

// The delimiter is compared apart from the contents, so m![x] and m!(x) differ although path and
// inner tokens agree.
bool operator==(const TypeMacro& a, const TypeMacro& b) {
  return a.path == b.path && a.group.delimiter() == b.group.delimiter() &&
         same_tokens(a.group.stream(), b.group.stream());
}

SyntaxType::SyntaxType() : v_(at_index<Variant::index_of<TypeVerbatim>>) {}
SyntaxType::SyntaxType(TypeBareFn node) : v_(Box<TypeBareFn>(std::move(node))) {}
SyntaxType::SyntaxType(TypePath node) : v_(std::move(node)) {}
SyntaxType::SyntaxType(TypeReference node) : v_(std::move(node)) {}
SyntaxType::SyntaxType(TypeTuple node) : v_(std::move(node)) {}
SyntaxType::SyntaxType(TypeSlice node) : v_(std::move(node)) {}
SyntaxType::SyntaxType(TypeArray node) : v_(std::move(node)) {}
SyntaxType::SyntaxType(TypePtr node) : v_(std::move(node)) {}
SyntaxType::SyntaxType(Box<TypeBareFn> node) : v_(std::move(node)) {}
SyntaxType::SyntaxType(TypeTraitObject node) : v_(std::move(node)) {}
SyntaxType::SyntaxType(TypeImplTrait node) : v_(std::move(node)) {}
SyntaxType::SyntaxType(TypeParen node) : v_(std::move(node)) {}
SyntaxType::SyntaxType(TypeGroup node) : v_(std::move(node)) {}
SyntaxType::SyntaxType(TypeNever node) : v_(std::move(node)) {}
SyntaxType::SyntaxType(TypeInfer node) : v_(std::move(node)) {}
SyntaxType::SyntaxType(TypeMacro node) : v_(std::move(node)) {}
SyntaxType::SyntaxType(TypeVerbatim node) : v_(std::move(node)) {}
QZ_NODE_DEFAULTS(SyntaxType);

TypeParamBound::TypeParamBound(TraitBound bound) : v(std::move(bound)) {}
TypeParamBound::TypeParamBound(Lifetime lifetime) : v(std::move(lifetime)) {}
TypeParamBound::TypeParamBound(TokenStream tokens) : v(std::move(tokens)) {}
QZ_NODE_DEFAULTS(TypeParamBound);
QZ_NODE_DEFAULTS(TraitBound);
QZ_NODE_DEFAULTS(BoundLifetimes);
// Sets the type alone; the remaining members keep their defaults.
BareFnArg::BareFnArg(Box<SyntaxType> type) : ty(std::move(type)) {}
QZ_NODE_DEFAULTS(BareFnArg);
QZ_NODE_DEFAULTS(BareVariadic);
QZ_NODE_DEFAULTS(TypeBareFn);

bool operator==(const SyntaxType& a, const SyntaxType& b) { return a.v_ == b.v_; }

bool operator==(const TypeVerbatim& a, const TypeVerbatim& b) {
  return same_tokens(a.tokens, b.tokens);
}

}  // namespace quenzel::lang
