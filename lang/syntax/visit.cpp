// Default walks, written once as templates over the node's constness and
// shared by the read-only and the rewriting visitor.
#include "lang/syntax/visit.hpp"

#include <type_traits>

namespace quenzel::lang {
namespace {

// Dispatches on the stored alternative and hands every child back to v instead of calling another
// walk directly, so a visitor's own methods see nested nodes too. Alternatives without a branch,
// such as TypeNever, TypeInfer and TypeVerbatim, are leaves here and end the descent.
template <class V, class N>
void walk_type(V& v, N& node) {
  // The reference t points into the variant for the whole call. A rewriting visitor must not
  // assign a new value to this enclosing type while one of its children is being visited, or t
  // would dangle. The decay strips const, so one set of comparisons serves both visitors.
  node.variant().visit([&](auto& t) {
    using T = std::decay_t<decltype(t)>;
    if constexpr (std::is_same_v<T, TypePath>) {
      v.visit_type_path(t);
    } else if constexpr (std::is_same_v<T, TypeReference>) {
      if (t.lifetime) v.visit_lifetime(*t.lifetime);
      v.visit_type(*t.elem);
    } else if constexpr (std::is_same_v<T, TypeTuple>) {
      for (auto& e : t.elems) v.visit_type(e);
    } else if constexpr (std::is_same_v<T, TypeSlice> || std::is_same_v<T, TypePtr> ||
                         std::is_same_v<T, TypeParen> || std::is_same_v<T, TypeGroup>) {
      v.visit_type(*t.elem);
    } else if constexpr (std::is_same_v<T, TypeArray>) {
      v.visit_type(*t.elem);
      // The length is walked as an expression after the element type: for [u8; N], u8 reaches
      // visit_type, then N reaches visit_expr.
      v.visit_expr(*t.len);
    } else if constexpr (std::is_same_v<T, Box<TypeBareFn>>) {
      // This alternative is boxed, so t is the box and f the node inside it.
      auto& f = *t;
      if (f.lifetimes) v.visit_bound_lifetimes(*f.lifetimes);
      // Arguments have no visit method of their own; their types go straight to visit_type. The
      // variadic part is not visited.
      for (auto& arg : f.inputs) v.visit_type(*arg.ty);
      if (f.output.ty) v.visit_type(**f.output.ty);
    } else if constexpr (std::is_same_v<T, TypeTraitObject> || std::is_same_v<T, TypeImplTrait>) {
      for (auto& b : t.bounds) v.visit_type_param_bound(b);
    } else if constexpr (std::is_same_v<T, TypeMacro>) {
      v.visit_type_macro(t);
    }
  });
}

// The self type comes before the path. For <T as a::Tr>::X that means T, then the path a::Tr::X
// with the trait's segments included.
template <class V, class N>
void walk_type_path(V& v, N& node) {
  if (node.qself) v.visit_qself(*node.qself);
  v.visit_path(node.path);
}

// The tokens inside the macro's delimiters are not syntax nodes, so types written there are not
// reached.
template <class V, class N>
void walk_type_macro(V& v, N& node) { v.visit_path(node.path); }

// Visits the self type alone. The trait's segments are part of the enclosing path, and walking
// them here would visit them twice.
template <class V, class N>
void walk_qself(V& v, N& node) { v.visit_type(*node.ty); }

// The loop iterates over the live list, so a rewriting visitor may change a segment in place but
// must not add or remove segments of this path meanwhile.
template <class V, class N>
void walk_path(V& v, N& node) {
  for (auto& seg : node.segments) v.visit_path_segment(seg);
}

// The segment's identifier gets no visit of its own; a visitor interested in names has to read it
// from the segment or path.
template <class V, class N>
void walk_path_segment(V& v, N& node) { v.visit_path_arguments(node.arguments); }

// A segment with neither bracketed nor parenthesised arguments falls through both tests and visits
// nothing.
template <class V, class N>
void walk_path_arguments(V& v, N& node) {
  if (auto* a = node.angle_bracketed()) {
    for (auto& arg : a->args) v.visit_generic_argument(arg);
  } else if (auto* p = node.parenthesized()) {
    for (auto& ty : p->inputs) v.visit_type(ty);
    if (p->output.ty) v.visit_type(**p->output.ty);
  }
}

// Lifetimes, types and const expressions forward directly. The last branch takes the remaining
// three kinds together because each may carry generics of its own: in Item<'a> = u8 the 'a is
// visited before u8.
template <class V, class N>
void walk_generic_argument(V& v, N& node) {
  node.v.visit([&](auto& a) {
    using T = std::decay_t<decltype(a)>;
    if constexpr (std::is_same_v<T, Lifetime>) {
      v.visit_lifetime(a);
    } else if constexpr (std::is_same_v<T, SyntaxType>) {
      v.visit_type(a);
    } else if constexpr (std::is_same_v<T, SyntaxExpr>) {
      v.visit_expr(a);
    } else {
      if (a.generics)
        for (auto& arg : a.generics->args) v.visit_generic_argument(arg);
      if constexpr (std::is_same_v<T, AssocType>) {
        v.visit_type(a.ty);
      } else if constexpr (std::is_same_v<T, AssocConst>) {
        v.visit_expr(a.value);
      } else {
        // Only the constraint form is left, as in Assoc: Copy, which has bounds in place of a
        // value.
        for (auto& b : a.bounds) v.visit_type_param_bound(b);
      }
    }
  });
}

// A lifetime has no children; the empty walk lets it share the pattern of the other nodes.
template <class V, class N>
void walk_lifetime(V&, N&) {}

// Blocks and groups re-enter visit_expr with their inner expression, so {N} produces two calls,
// one for the block and one for N, before visit_expr_path. Expressions of other kinds, literals
// among them, have nothing to descend into.
template <class V, class N>
void walk_expr(V& v, N& node) {
  if (auto* p = node.path()) {
    v.visit_expr_path(*p);
  } else if (auto* b = node.block()) {
    v.visit_expr(*b->inner);
  } else if (auto* g = node.group()) {
    v.visit_expr(*g->inner);
  }
}

template <class V, class N>
void walk_expr_path(V& v, N& node) {
  if (node.qself) v.visit_qself(*node.qself);
  v.visit_path(node.path);
}

// Verbatim bounds match neither test and are passed over.
template <class V, class N>
void walk_type_param_bound(V& v, N& node) {
  if (auto* t = node.trait()) {
    v.visit_trait_bound(*t);
  } else if (auto* l = node.lifetime()) {
    v.visit_lifetime(*l);
  }
}

template <class V, class N>
void walk_trait_bound(V& v, N& node) {
  if (node.lifetimes) v.visit_bound_lifetimes(*node.lifetimes);
  v.visit_path(node.path);
}

// The lifetimes of a for<'a> binder are generic parameters, so they pass through
// visit_generic_param before reaching visit_lifetime.
template <class V, class N>
void walk_bound_lifetimes(V& v, N& node) {
  for (auto& p : node.lifetimes) v.visit_generic_param(p);
}

// Declared lifetimes and their bounds use the same method: 'a: 'b + 'c gives three visit_lifetime
// calls in that order. A visitor that must tell declaration from use has to act in
// visit_generic_param. Names of type and const parameters are not reported separately.
template <class V, class N>
void walk_generic_param(V& v, N& node) {
  if (auto* l = node.lifetime()) {
    v.visit_lifetime(l->lifetime);
    for (auto& b : l->bounds) v.visit_lifetime(b);
  } else if (auto* t = node.type()) {
    for (auto& b : t->bounds) v.visit_type_param_bound(b);
    if (t->default_type) v.visit_type(*t->default_type);
  } else if (auto* c = node.const_param()) {
    v.visit_type(c->ty);
    if (c->default_value) v.visit_expr(*c->default_value);
  }
}

// For a type predicate the binder goes first, so a visitor tracking scopes knows the bound
// lifetimes before it meets them in the type or its bounds.
template <class V, class N>
void walk_where_predicate(V& v, N& node) {
  if (auto* t = node.type()) {
    if (t->lifetimes) v.visit_bound_lifetimes(*t->lifetimes);
    v.visit_type(t->bounded_ty);
    for (auto& b : t->bounds) v.visit_type_param_bound(b);
  } else if (auto* l = node.lifetime()) {
    v.visit_lifetime(l->lifetime);
    for (auto& b : l->bounds) v.visit_lifetime(b);
  }
}

// Parameters precede the where clause, so names are declared before the predicates that use them.
template <class V, class N>
void walk_generics(V& v, N& node) {
  for (auto& p : node.params) v.visit_generic_param(p);
  if (node.where_clause) v.visit_where_clause(*node.where_clause);
}

template <class V, class N>
void walk_where_clause(V& v, N& node) {
  for (auto& p : node.predicates) v.visit_where_predicate(p);
}

template <class V, class N>
void walk_field(V& v, N& node) { v.visit_type(node.ty); }

// The discriminant is optional and follows the fields.
template <class V, class N>
void walk_variant(V& v, N& node) {
  for (auto& f : node.fields) v.visit_field(f);
  if (node.discriminant) v.visit_expr(*node.discriminant);
}

// Generics go before the body, whichever kind of item it is, so parameters are seen before the
// field types that mention them.
template <class V, class N>
void walk_item(V& v, N& node) {
  v.visit_generics(node.generics);
  if (auto* s = node.data.as_struct()) {
    for (auto& f : s->fields) v.visit_field(f);
  } else if (auto* e = node.data.as_enum()) {
    for (auto& variant : e->variants) v.visit_variant(variant);
  } else if (auto* u = node.data.as_union()) {
    for (auto& f : u->fields) v.visit_field(f);
  }
}

}  // namespace

// Each default only starts the matching walk. A derived visitor that replaces one stops the
// descent at that node unless it calls the base method itself, and where it places that call
// decides whether it acts before or after the children.
void SyntaxVisitor::visit_type(const SyntaxType& node) { walk_type(*this, node); }
void SyntaxVisitor::visit_type_path(const TypePath& node) { walk_type_path(*this, node); }
void SyntaxVisitor::visit_type_macro(const TypeMacro& node) { walk_type_macro(*this, node); }
void SyntaxVisitor::visit_qself(const QSelf& node) { walk_qself(*this, node); }
void SyntaxVisitor::visit_path(const SyntaxPath& node) { walk_path(*this, node); }
void SyntaxVisitor::visit_path_segment(const PathSegment& node) { walk_path_segment(*this, node); }
void SyntaxVisitor::visit_path_arguments(const PathArguments& node) { walk_path_arguments(*this, node); }
void SyntaxVisitor::visit_generic_argument(const GenericArgument& node) { walk_generic_argument(*this, node); }
void SyntaxVisitor::visit_lifetime(const Lifetime& node) { walk_lifetime(*this, node); }
void SyntaxVisitor::visit_expr(const SyntaxExpr& node) { walk_expr(*this, node); }
void SyntaxVisitor::visit_expr_path(const ExprPath& node) { walk_expr_path(*this, node); }
void SyntaxVisitor::visit_type_param_bound(const TypeParamBound& node) { walk_type_param_bound(*this, node); }
void SyntaxVisitor::visit_trait_bound(const TraitBound& node) { walk_trait_bound(*this, node); }
void SyntaxVisitor::visit_bound_lifetimes(const BoundLifetimes& node) { walk_bound_lifetimes(*this, node); }
void SyntaxVisitor::visit_generic_param(const GenericParam& node) { walk_generic_param(*this, node); }
void SyntaxVisitor::visit_where_predicate(const WherePredicate& node) { walk_where_predicate(*this, node); }
void SyntaxVisitor::visit_generics(const ItemGenerics& node) { walk_generics(*this, node); }
void SyntaxVisitor::visit_where_clause(const WhereClause& node) { walk_where_clause(*this, node); }
void SyntaxVisitor::visit_field(const FieldDefinition& node) { walk_field(*this, node); }
void SyntaxVisitor::visit_variant(const VariantDefinition& node) { walk_variant(*this, node); }
void SyntaxVisitor::visit_item(const ItemDefinition& node) { walk_item(*this, node); }

// The same walks, instantiated with mutable nodes. Each method receives a reference into the tree,
// so assigning to node replaces it in place; calling the base method afterwards walks the
// replacement, not the old children.
void SyntaxRewriter::visit_type(SyntaxType& node) { walk_type(*this, node); }
void SyntaxRewriter::visit_type_path(TypePath& node) { walk_type_path(*this, node); }
void SyntaxRewriter::visit_type_macro(TypeMacro& node) { walk_type_macro(*this, node); }
void SyntaxRewriter::visit_qself(QSelf& node) { walk_qself(*this, node); }
void SyntaxRewriter::visit_path(SyntaxPath& node) { walk_path(*this, node); }
void SyntaxRewriter::visit_path_segment(PathSegment& node) { walk_path_segment(*this, node); }
void SyntaxRewriter::visit_path_arguments(PathArguments& node) { walk_path_arguments(*this, node); }
void SyntaxRewriter::visit_generic_argument(GenericArgument& node) { walk_generic_argument(*this, node); }
void SyntaxRewriter::visit_lifetime(Lifetime& node) { walk_lifetime(*this, node); }
void SyntaxRewriter::visit_expr(SyntaxExpr& node) { walk_expr(*this, node); }
void SyntaxRewriter::visit_expr_path(ExprPath& node) { walk_expr_path(*this, node); }
void SyntaxRewriter::visit_type_param_bound(TypeParamBound& node) { walk_type_param_bound(*this, node); }
void SyntaxRewriter::visit_trait_bound(TraitBound& node) { walk_trait_bound(*this, node); }
void SyntaxRewriter::visit_bound_lifetimes(BoundLifetimes& node) { walk_bound_lifetimes(*this, node); }
void SyntaxRewriter::visit_generic_param(GenericParam& node) { walk_generic_param(*this, node); }
void SyntaxRewriter::visit_where_predicate(WherePredicate& node) { walk_where_predicate(*this, node); }
void SyntaxRewriter::visit_generics(ItemGenerics& node) { walk_generics(*this, node); }
void SyntaxRewriter::visit_where_clause(WhereClause& node) { walk_where_clause(*this, node); }
void SyntaxRewriter::visit_field(FieldDefinition& node) { walk_field(*this, node); }
void SyntaxRewriter::visit_variant(VariantDefinition& node) { walk_variant(*this, node); }
void SyntaxRewriter::visit_item(ItemDefinition& node) { walk_item(*this, node); }

}  // namespace quenzel::lang
