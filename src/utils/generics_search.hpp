// Whether a type mentions any of an item's own generic parameters.
#pragma once

#include "lang/vec.hpp"

#include "lang/syntax/visit.hpp"

namespace quenzel::utils::generics_search {

struct GenericsSearch {
  // Names of the item's parameters in declaration order, borrowed from its
  // generics; lifetimes without the apostrophe.
  lang::Vec<const lang::Ident*> types;
  lang::Vec<const lang::Ident*> lifetimes;
  lang::Vec<const lang::Ident*> consts;

  static GenericsSearch from(const lang::ItemGenerics& generics);

  // A type path of one parameter name or starting with a type parameter
  // (`T`, `N`, `T::Item`), a const parameter in an expression, or a
  // parameter lifetime, anywhere inside `ty`; not inside macro tokens, and
  // not through later segments (`crate::T`).
  bool any_in(const lang::SyntaxType& ty) const;
};

// The walk of one search; `found` never goes back to false.
class Visitor : public lang::SyntaxVisitor {
 public:
  explicit Visitor(const GenericsSearch& search) : search(search) {}

  void visit_type_path(const lang::TypePath& node) override;
  void visit_expr_path(const lang::ExprPath& node) override;
  void visit_lifetime(const lang::Lifetime& node) override;

  const GenericsSearch& search;
  bool found = false;
};

}  // namespace quenzel::utils::generics_search
