#include "lang/syntax/detail.hpp"

namespace quenzel::lang {


// ---------------------------------------------------------------- list loops

namespace detail {

SyntaxResult<void> parse_plus_list_until(ParseInput& input, void* list, ReadItem read, PushSeparator push,
                                         StopAt stop) {
  while (!input.is_empty() && !stop(input)) {
    QZ_CHECK(read(input, list));
    if (!peek_char(input, '+')) break;
    QZ_TRY(plus, Plus::parse(input));
    push(list, &plus);
  }
  return {};
}

static SyntaxResult<void> read_bound(ParseInput& input, void* list) {
  return parse_bound_into(input, static_cast<Bounds*>(list)->push_new_in(input.arena()));
}

SyntaxResult<void> parse_bounds_into(ParseInput& input, Bounds& list, StopAt stop) {
  // Room for two at once: one bound is the most common, two the next.
  list.reserve_in(input.arena(), 2);
  return parse_plus_list_until(input, &list, read_bound, push_separator_into<TypeParamBound, Plus>, stop);
}

SyntaxResult<Bounds> parse_bounds_until(ParseInput& input, StopAt stop) {
  Bounds list;
  QZ_CHECK(parse_bounds_into(input, list, stop));
  return list;
}

SyntaxResult<SeparatedList<Lifetime, Plus>> parse_lifetime_bounds_until(ParseInput& input, StopAt stop) {
  SeparatedList<Lifetime, Plus> list;
  QZ_CHECK(parse_plus_list_until(input, &list, read_into<Lifetime, Plus>, push_separator_into<Lifetime, Plus>,
                                 stop));
  return list;
}

SyntaxResult<void> parse_list_until_gt(ParseInput& input, void* list, ReadItem read, PushSeparator push) {
  while (!peek_char(input, '>')) {
    QZ_CHECK(read(input, list));
    if (peek_char(input, '>')) break;
    QZ_TRY(comma, Comma::parse(input));
    push(list, &comma);
  }
  return {};
}

const Ident* lone_ident_in_list(const ParseInput& input, TokenCursor& rest) noexcept {
  TokenCursor after;
  const Ident* id = input.cursor().ident_here(after);
  if (!id || is_keyword(id->text()) || *id == "dyn") return nullptr;
  const TokenTree* next = after.current();
  const Punct* p = next ? next->punct() : nullptr;
  if (!p || (p->ch() != ',' && p->ch() != '>')) return nullptr;
  rest = after;
  return id;
}

static SyntaxResult<void> parse_param_into(ParseInput& input, GenericParam& param);

// A lone `T` is built at once; anything else takes the full grammar. Both
// fill the list's new parameter in place.
static SyntaxResult<void> read_param(ParseInput& input, void* list) {
  GenericParam& param = static_cast<SeparatedList<GenericParam>*>(list)->push_new_in(input.arena());
  TokenCursor rest;
  if (const Ident* id = lone_ident_in_list(input, rest)) {
    param.type()->ident = *id;
    input.advance_to(rest);
    return {};
  }
  return parse_param_into(input, param);
}

SyntaxResult<void> parse_params_until_gt(ParseInput& input, SeparatedList<GenericParam>& list) {
  return parse_list_until_gt(input, &list, read_param, push_separator_into<GenericParam, Comma>);
}

}  // namespace detail

// ---------------------------------------------------------------- parameters

LifetimeParam::LifetimeParam(Lifetime lt) : lifetime(std::move(lt)) {}
TypeParam::TypeParam(Ident id) : ident(std::move(id)) {}
QZ_NODE_DEFAULTS(LifetimeParam);
QZ_NODE_DEFAULTS(TypeParam);
QZ_NODE_DEFAULTS(ConstParam);
QZ_NODE_DEFAULTS(PredicateType);
QZ_NODE_DEFAULTS(WhereClause);

GenericParam::GenericParam() : v(at_index<1>) {}
GenericParam::GenericParam(LifetimeParam p) : v(std::move(p)) {}
GenericParam::GenericParam(TypeParam p) : v(std::move(p)) {}
GenericParam::GenericParam(ConstParam p) : v(std::move(p)) {}
bool operator==(const GenericParam& a, const GenericParam& b) { return a.v == b.v; }
QZ_NODE_DEFAULTS(GenericParam);

WherePredicate::WherePredicate() = default;
WherePredicate::WherePredicate(PredicateType p) : v(std::move(p)) {}
WherePredicate::WherePredicate(PredicateLifetime p) : v(std::move(p)) {}
QZ_NODE_DEFAULTS(WherePredicate);
bool operator==(const WherePredicate& a, const WherePredicate& b) { return a.v == b.v; }

QZ_NODE_DEFAULTS(ItemGenerics);
bool operator==(const ItemGenerics& a, const ItemGenerics& b) {
  return a.lt == b.lt && a.params == b.params && a.gt == b.gt && a.where_clause == b.where_clause;
}

void LifetimeParam::to_tokens(TokenStream& out) const {
  detail::print_attrs(out, attrs);
  lifetime.to_tokens(out);
  // A colon written without bounds, as in `'a:`, is printed again; bounds added without a colon
  // get a new one.
  if (colon) {
    colon->to_tokens(out);
  } else if (!bounds.empty()) {
    Colon().to_tokens(out);
  }
  bounds.to_tokens(out);
}

void TypeParam::to_tokens(TokenStream& out) const {
  detail::print_attrs(out, attrs);
  out.push(ident);
  if (colon) {
    colon->to_tokens(out);
  } else if (!bounds.empty()) {
    Colon().to_tokens(out);
  }
  bounds.to_tokens(out);
  // The `=` depends on the default: an `eq` without a default type is not printed, and a default
  // without an `eq` gets a new one.
  if (default_type) {
    if (eq)
      eq->to_tokens(out);
    else
      Eq().to_tokens(out);
    default_type->to_tokens(out);
  }
}

void ConstParam::to_tokens(TokenStream& out) const {
  detail::print_attrs(out, attrs);
  out.push(const_kw);
  out.push(ident);
  colon.to_tokens(out);
  ty.to_tokens(out);
  if (default_value) {
    if (eq)
      eq->to_tokens(out);
    else
      Eq().to_tokens(out);
    default_value->to_tokens(out);
  }
}

void GenericParam::to_tokens(TokenStream& out) const {
  v.visit([&](const auto& p) { p.to_tokens(out); });
}

static bool stop_param_bounds(const ParseInput& in) noexcept {
  return detail::peek_char(in, ',') || detail::peek_char(in, '>') || detail::peek_lone_eq(in);
}

namespace detail {

// Into a new parameter in place, which starts as an empty type parameter.
static SyntaxResult<void> parse_param_into(ParseInput& input, GenericParam& param) {
  Vec<SyntaxAttribute> attrs;
  QZ_CHECK(read_outer_attrs(input, attrs));
  // Plain peeks choose the kind; a lookahead is made only for the error.
  if (Lifetime lt; read_lifetime(input, lt)) {
    // Made in place of the empty type parameter, not moved in.
    using Variant = decltype(param.v);
    param.v.~Variant();
    ::new (static_cast<void*>(&param.v)) Variant(at_index<0>);
    LifetimeParam& p = *param.lifetime();
    p.attrs = std::move(attrs);
    p.lifetime = std::move(lt);
    if (peek_lone_colon(input)) {
      p.colon = Colon::parse_optional(input);
      QZ_TRY(bounds, parse_lifetime_bounds_until(input, stop_param_bounds));
      p.bounds = std::move(bounds);
    }
    return {};
  }
  if (input.peek(Peek::ident())) {
    TypeParam& p = *param.type();
    p.attrs = std::move(attrs);
    if (const Ident* id = take_plain_ident(input)) {
      p.ident = *id;
    } else {
      QZ_TRY(ident, input.parse_ident());
      p.ident = std::move(ident);
    }
    if (peek_lone_colon(input)) {
      p.colon = Colon::parse_optional(input);
      QZ_CHECK(parse_bounds_into(input, p.bounds, stop_param_bounds));
    }
    if (peek_lone_eq(input)) {
      p.eq = Eq::parse_optional(input);
      QZ_CHECK(parse_type_into(input, p.default_type.emplace()));
    }
    return {};
  }
  if (input.peek_keyword("const")) {
    param.v = ConstParam();
    ConstParam& p = *param.const_param();
    p.attrs = std::move(attrs);
    QZ_TRY(const_kw, input.parse_any_ident());
    p.const_kw = std::move(const_kw);
    QZ_TRY(ident, input.parse_ident());
    p.ident = std::move(ident);
    QZ_TRY(colon, Colon::parse(input));
    p.colon = colon;
    QZ_CHECK(parse_type_into(input, p.ty));
    if (peek_lone_eq(input)) {
      p.eq = Eq::parse_optional(input);
      QZ_TRY(value, SyntaxExpr::parse_const_arg(input));
      p.default_value = std::move(value);
    }
    return {};
  }
  Lookahead1 la = input.lookahead1();
  la.peek(Peek::lifetime());
  la.peek(Peek::ident());
  la.peek_keyword("const");
  return la.error();
}

}  // namespace detail

SyntaxResult<GenericParam> GenericParam::parse(ParseInput& input) {
  GenericParam param;
  QZ_CHECK(detail::parse_param_into(input, param));
  return param;
}

// ---------------------------------------------------------------- where clauses

void WherePredicate::to_tokens(TokenStream& out) const {
  if (auto* t = type()) {
    if (t->lifetimes) t->lifetimes->to_tokens(out);
    t->bounded_ty.to_tokens(out);
    t->colon.to_tokens(out);
    t->bounds.to_tokens(out);
  } else {
    auto* l = lifetime();
    l->lifetime.to_tokens(out);
    l->colon.to_tokens(out);
    l->bounds.to_tokens(out);
  }
}

static bool stop_predicate(const ParseInput& in) noexcept {
  return in.peek(Peek::group(Delimiter::Brace)) || detail::peek_char(in, ',') || detail::peek_char(in, ';') ||
         detail::peek_lone_colon(in) || detail::peek_lone_eq(in);
}

// Into a new predicate in place, which starts as an empty type predicate.
static SyntaxResult<void> parse_predicate_into(ParseInput& input, WherePredicate& predicate) {
  if (Lifetime::peek(input) && input.peek_punct(":", 1)) {
    predicate.v = PredicateLifetime();
    PredicateLifetime& p = *predicate.lifetime();
    QZ_TRY(lt, Lifetime::parse(input));
    p.lifetime = std::move(lt);
    QZ_TRY(colon, Colon::parse(input));
    p.colon = colon;
    QZ_TRY(bounds, detail::parse_lifetime_bounds_until(input, stop_predicate));
    p.bounds = std::move(bounds);
    return {};
  }
  PredicateType& p = *predicate.type();
  if (input.peek_keyword("for")) {
    QZ_TRY(lifetimes, BoundLifetimes::parse(input));
    p.lifetimes = std::move(lifetimes);
  }
  QZ_CHECK(detail::parse_type_into(input, p.bounded_ty));
  QZ_TRY(colon, Colon::parse(input));
  p.colon = colon;
  return detail::parse_bounds_into(input, p.bounds, stop_predicate);
}

SyntaxResult<WherePredicate> WherePredicate::parse(ParseInput& input) {
  WherePredicate predicate;
  QZ_CHECK(parse_predicate_into(input, predicate));
  return predicate;
}

void WhereClause::to_tokens(TokenStream& out) const {
  out.push(where_kw);
  predicates.to_tokens(out);
}

SyntaxResult<void> detail::parse_where_into(ParseInput& input, WhereClause& clause) {
  TokenCursor rest;
  if (const Ident* id = input.cursor().ident_here(rest); id && *id == "where") {
    clause.where_kw = *id;
    input.advance_to(rest);
  } else {
    QZ_TRY(where_kw, input.parse_keyword("where"));
    clause.where_kw = std::move(where_kw);
  }
  for (;;) {
    if (input.is_empty() || input.peek(Peek::group(Delimiter::Brace)) || detail::peek_char(input, ',') ||
        detail::peek_char(input, ';') || detail::peek_lone_colon(input) || detail::peek_lone_eq(input))
      break;
    // Room for two at once, as for parameters.
    if (clause.predicates.empty()) clause.predicates.reserve_in(input.arena(), 2);
    QZ_CHECK(parse_predicate_into(input, clause.predicates.push_new_in(input.arena())));
    if (!detail::peek_char(input, ',')) break;
    QZ_TRY(comma, Comma::parse(input));
    clause.predicates.push_separator(comma);
  }
  return {};
}

SyntaxResult<WhereClause> WhereClause::parse(ParseInput& input) {
  WhereClause clause;
  QZ_CHECK(detail::parse_where_into(input, clause));
  return clause;
}

// ---------------------------------------------------------------- ItemGenerics

// Each view is sized first: one allocation, and no regrowth code per
// pointer type.
static std::size_t count_params(const SeparatedList<GenericParam>& params, std::size_t kind) {
  // `kind` is the index in the variant: 0 lifetime, 1 type, 2 const. It has to match the accessors
  // the callers use, since they write `out[i++]` unchecked into a vector of this size.
  std::size_t n = 0;
  for (const auto& p : params) n += p.v.index() == kind;
  return n;
}

Vec<const LifetimeParam*> ItemGenerics::lifetimes() const {
  Vec<const LifetimeParam*> out(count_params(params, 0));
  std::size_t i = 0;
  for (const auto& p : params)
    if (auto* l = p.lifetime()) out[i++] = l;
  return out;
}

Vec<const TypeParam*> ItemGenerics::type_params() const {
  Vec<const TypeParam*> out(count_params(params, 1));
  std::size_t i = 0;
  for (const auto& p : params)
    if (auto* t = p.type()) out[i++] = t;
  return out;
}

Vec<const ConstParam*> ItemGenerics::const_params() const {
  Vec<const ConstParam*> out(count_params(params, 2));
  std::size_t i = 0;
  for (const auto& p : params)
    if (auto* c = p.const_param()) out[i++] = c;
  return out;
}

void ItemGenerics::push_predicate(WherePredicate predicate) { make_where_clause().predicates.push(std::move(predicate)); }

void ItemGenerics::push_param(GenericParam param) {
  // Supplies the brackets for generics that had none, keeping those already written.
  if (!lt) lt = Lt();
  if (!gt) gt = Gt();
  params.push(std::move(param));
}

WhereClause& ItemGenerics::make_where_clause() {
  if (!where_clause) where_clause.emplace();
  return *where_clause;
}

void ItemGenerics::to_tokens(TokenStream& out) const {
  // `<>` as written keeps its `lt` and is printed again; without parameters or a `lt` nothing is
  // printed.
  if (params.empty() && !lt) return;
  (lt ? *lt : Lt()).to_tokens(out);
  params.to_tokens(out);
  (gt ? *gt : Gt()).to_tokens(out);
}

SyntaxResult<ItemGenerics> ItemGenerics::parse(ParseInput& input) {
  ItemGenerics g;
  QZ_CHECK(detail::parse_generics_into(input, g));
  return g;
}

SyntaxResult<void> detail::parse_generics_into(ParseInput& input, ItemGenerics& g) {
  if (!input.peek_punct("<")) return {};
  g.lt = Lt::parse_optional(input);
  // Room for two at once: one or two parameters are the most common, and
  // regrowing would move each again.
  g.params.reserve_in(input.arena(), 2);
  QZ_CHECK(detail::parse_params_until_gt(input, g.params));
  QZ_TRY(gt, Gt::parse(input));
  g.gt = gt;
  return {};
}

// Lifetimes first, then type and const parameters in written order. Each
// parameter but the last keeps the comma written after it (a new one where
// it had none); a trailing comma stays trailing.
template <class Print>
static void print_split(TokenStream& out, const ItemGenerics& g, Print&& print) {
  const auto& params = g.params;
  if (params.empty()) return;
  (g.lt ? *g.lt : Lt()).to_tokens(out);
  // Mostly the lifetimes stand first already: then one pass in written
  // order gives the same tokens.
  bool ordered = true;
  for (std::size_t i = 0, others = 0; i < params.size() && ordered; ++i) {
    if (!params[i].lifetime())
      ++others;
    else
      ordered = others == 0;
  }
  if (ordered) {
    for (std::size_t i = 0; i < params.size(); ++i) {
      print(params[i]);
      const Comma* sep = params.separator_after(i);
      if (i + 1 < params.size())
        (sep ? *sep : Comma()).to_tokens(out);
      else if (sep)
        sep->to_tokens(out);  // a trailing comma stays
    }
    (g.gt ? *g.gt : Gt()).to_tokens(out);
    return;
  }
  std::size_t printed = 0;
  auto emit = [&](std::size_t i) {
    print(params[i]);
    if (++printed < params.size()) {
      const Comma* sep = params.separator_after(i);
      (sep && i + 1 < params.size() ? *sep : Comma()).to_tokens(out);
    } else if (params.has_trailing()) {
      params.separators().back().to_tokens(out);
    }
  };
  for (std::size_t i = 0; i < params.size(); ++i)
    if (params[i].lifetime()) emit(i);
  for (std::size_t i = 0; i < params.size(); ++i)
    if (!params[i].lifetime()) emit(i);
  (g.gt ? *g.gt : Gt()).to_tokens(out);
}

void ImplGenerics::to_tokens(TokenStream& out) const {
  // Defaults are left out, as Rust does not allow them on an impl: `<T: A = B, const N: usize =
  // 3>` becomes `<T: A, const N: usize>`. A lifetime has no default and prints whole.
  print_split(out, *generics, [&](const GenericParam& param) {
    if (auto* l = param.lifetime()) {
      l->to_tokens(out);
    } else if (auto* t = param.type()) {
      detail::print_attrs(out, t->attrs);
      out.push(t->ident);
      // A colon without bounds is dropped here, though TypeParam::to_tokens prints it.
      if (!t->bounds.empty()) {
        (t->colon ? *t->colon : Colon()).to_tokens(out);
        t->bounds.to_tokens(out);
      }
    } else {
      auto* c = param.const_param();
      detail::print_attrs(out, c->attrs);
      out.push(c->const_kw);
      out.push(c->ident);
      c->colon.to_tokens(out);
      c->ty.to_tokens(out);
    }
  });
}

void TypeGenerics::to_tokens(TokenStream& out) const {
  // Names only, without attributes, bounds or const types: `<'a, T: A, const N: usize>` becomes
  // `<'a, T, N>`, the arguments that go after the type's name.
  print_split(out, *generics, [&](const GenericParam& param) {
    if (auto* l = param.lifetime())
      l->lifetime.to_tokens(out);
    else if (auto* t = param.type())
      out.push(t->ident);
    else
      out.push(param.const_param()->ident);
  });
}

void WhereClauseTokens::to_tokens(TokenStream& out) const {
  // A null clause prints nothing, and neither does one without predicates, where
  // WhereClause::to_tokens would print a bare `where`.
  if (clause && !clause->predicates.empty()) clause->to_tokens(out);
}

}  // namespace quenzel::lang
