// Walks over types, paths, expressions and generics: a read-only visitor
// and a rewriting one. Each method's default descends into every child
// node; an override that wants the default walk calls the base method.
// Macro tokens in type position and verbatim tokens are not looked into.
#pragma once

#include "lang/syntax/item.hpp"
#include "lang/syntax/tree.hpp"

namespace quenzel::lang {

class SyntaxVisitor {
 public:
  virtual ~SyntaxVisitor() = default;

  virtual void visit_type(const SyntaxType& node);
  virtual void visit_type_path(const TypePath& node);
  virtual void visit_type_macro(const TypeMacro& node);  // its path only
  virtual void visit_qself(const QSelf& node);
  virtual void visit_path(const SyntaxPath& node);
  virtual void visit_path_segment(const PathSegment& node);
  virtual void visit_path_arguments(const PathArguments& node);
  virtual void visit_generic_argument(const GenericArgument& node);
  virtual void visit_lifetime(const Lifetime& node);
  virtual void visit_expr(const SyntaxExpr& node);
  virtual void visit_expr_path(const ExprPath& node);
  virtual void visit_type_param_bound(const TypeParamBound& node);
  virtual void visit_trait_bound(const TraitBound& node);
  virtual void visit_bound_lifetimes(const BoundLifetimes& node);
  virtual void visit_generic_param(const GenericParam& node);
  virtual void visit_where_predicate(const WherePredicate& node);
  // Parameters (with attributes' nothing, bounds, defaults, const types),
  // then the where clause.
  virtual void visit_generics(const ItemGenerics& node);
  virtual void visit_where_clause(const WhereClause& node);
  // A field's type.
  virtual void visit_field(const FieldDefinition& node);
  // A variant's fields and discriminant.
  virtual void visit_variant(const VariantDefinition& node);
  // Generics, then the fields (and variants) of the body.
  virtual void visit_item(const ItemDefinition& node);
};

class SyntaxRewriter {
 public:
  virtual ~SyntaxRewriter() = default;

  virtual void visit_type(SyntaxType& node);
  virtual void visit_type_path(TypePath& node);
  virtual void visit_type_macro(TypeMacro& node);
  virtual void visit_qself(QSelf& node);
  virtual void visit_path(SyntaxPath& node);
  virtual void visit_path_segment(PathSegment& node);
  virtual void visit_path_arguments(PathArguments& node);
  virtual void visit_generic_argument(GenericArgument& node);
  virtual void visit_lifetime(Lifetime& node);
  virtual void visit_expr(SyntaxExpr& node);
  virtual void visit_expr_path(ExprPath& node);
  virtual void visit_type_param_bound(TypeParamBound& node);
  virtual void visit_trait_bound(TraitBound& node);
  virtual void visit_bound_lifetimes(BoundLifetimes& node);
  virtual void visit_generic_param(GenericParam& node);
  virtual void visit_where_predicate(WherePredicate& node);
  virtual void visit_generics(ItemGenerics& node);
  virtual void visit_where_clause(WhereClause& node);
  virtual void visit_field(FieldDefinition& node);
  virtual void visit_variant(VariantDefinition& node);
  virtual void visit_item(ItemDefinition& node);
};

}  // namespace quenzel::lang
