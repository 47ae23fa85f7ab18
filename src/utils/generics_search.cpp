#include "src/utils/generics_search.hpp"


namespace quenzel::utils::generics_search {

namespace {

// Items have a handful of parameters: a linear scan beats any index.
bool contains(const lang::Vec<const lang::Ident*>& names, const lang::Ident& ident) {
  for (const lang::Ident* n : names)
    if (*n == ident) return true;
  return false;
}

}  // namespace

GenericsSearch GenericsSearch::from(const lang::ItemGenerics& generics) {
  GenericsSearch search;
  for (const lang::GenericParam& param : generics.params) {
    if (const auto* t = param.type())
      search.types.push_back(&t->ident);
    else if (const auto* l = param.lifetime())
      search.lifetimes.push_back(&l->lifetime.ident);
    else if (const auto* c = param.const_param())
      search.consts.push_back(&c->ident);
  }
  return search;
}

bool GenericsSearch::any_in(const lang::SyntaxType& ty) const {
  // A fresh visitor per call starts with `found` false, so one search can be asked about many
  // types.
  Visitor visitor(*this);
  visitor.visit_type(ty);
  return visitor.found;
}

void Visitor::visit_type_path(const lang::TypePath& node) {
  if (found) return;
  const lang::SyntaxPath& path = node.path;
  if (const lang::Ident* ident = path.get_ident()) {
    // A const parameter as a generic argument (`Foo<N>`) reads as a type.
    if (contains(search.types, *ident) || contains(search.consts, *ident)) {
      found = true;
      return;
    }
  } else if (!path.segments.empty()) {
    const lang::PathSegment& first = path.segments.front();
    // Only type parameters are compared here: `T::Item` matches, but `N::Item` does not match a
    // const parameter `N`.
    if (first.arguments.is_none() && contains(search.types, first.ident)) {
      found = true;  // `T::Assoc`
      return;
    }
  }
  // Without this call the walk would stop at the outer path and miss the `T` in `Vec<T>`.
  SyntaxVisitor::visit_type_path(node);
}

void Visitor::visit_expr_path(const lang::ExprPath& node) {
  if (found) return;
  if (const lang::Ident* ident = node.path.get_ident(); ident && contains(search.consts, *ident)) {
    found = true;
    return;
  }
  SyntaxVisitor::visit_expr_path(node);
}

void Visitor::visit_lifetime(const lang::Lifetime& node) {
  if (!found && contains(search.lifetimes, node.ident)) found = true;
}

}  // namespace quenzel::utils::generics_search
