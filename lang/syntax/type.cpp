#include "lang/syntax/detail.hpp"

namespace quenzel::lang {

using detail::DepthGuard;
using detail::PathStyle;

// ---------------------------------------------------------------- bounds

void BoundLifetimes::to_tokens(TokenStream& out) const {
  out.push(for_kw);
  lt.to_tokens(out);
  lifetimes.to_tokens(out);
  gt.to_tokens(out);
}

// The parameter list reader stops in front of `>`, which is why the closing token is still there
// to be read and kept after it.
SyntaxResult<BoundLifetimes> BoundLifetimes::parse(ParseInput& input) {
  BoundLifetimes b;
  QZ_TRY(for_kw, input.parse_keyword("for"));
  b.for_kw = std::move(for_kw);
  QZ_TRY(lt, Lt::parse(input));
  b.lt = lt;
  QZ_CHECK(detail::parse_params_until_gt(input, b.lifetimes));
  QZ_TRY(gt, Gt::parse(input));
  b.gt = gt;
  return b;
}

// The bound without its parentheses.
static void print_bound_body(const TraitBound& b, TokenStream& t) {
  if (b.lifetimes && !b.lifetimes_after_modifiers) b.lifetimes->to_tokens(t);
  if (b.tilde) b.tilde->to_tokens(t);
  if (b.const_kw) t.push(*b.const_kw);
  if (b.async_kw) t.push(*b.async_kw);
  if (b.question) b.question->to_tokens(t);
  if (b.bang) b.bang->to_tokens(t);
  if (b.lifetimes && b.lifetimes_after_modifiers) b.lifetimes->to_tokens(t);
  b.path.to_tokens(t);
}

void TraitBound::to_tokens(TokenStream& out) const {
  // Most bounds have no parentheses: no stream of their own to make and drop.
  if (!paren) return print_bound_body(*this, out);
  TokenStream inner;
  print_bound_body(*this, inner);
  out.push(paren->make_group(Delimiter::Parenthesis, std::move(inner)));
}

namespace {
// Whether a path of one identifier ends before `rest`: nothing there can
// give the segment arguments (`<`, `::`, a parenthesised list) or go on
// with the path; a `:` standing alone (`T: Bound`) starts no `::`. A type
// goes on at `!` (a macro) and `+` (a bound list) too. Invisible groups
// take the full path, which looks through them.
bool is_lone_segment_end(TokenCursor rest, bool as_type = true) noexcept {
  const TokenTree* next = rest.current();
  if (!next) return true;
  if (const Punct* p = next->punct()) {
    if (p->ch() == ':') return !p->is_joint();
    return p->ch() != '<' && !(as_type && (p->ch() == '!' || p->ch() == '+'));
  }
  if (const Group* g = next->group())
    return g->delimiter() != Delimiter::Parenthesis && g->delimiter() != Delimiter::None;
  return true;
}

}  // namespace

// Into an empty bound in place.
static SyntaxResult<void> parse_trait_bound(ParseInput& input, TraitBound& b) {
  DepthGuard guard(input);
  if (!guard) return guard.error();
  // A bound of one plain identifier (`Copy`), the most common, at one look;
  // `async` would be a modifier.
  if (TokenCursor rest; const Ident* id = input.cursor().ident_here(rest)) {
    if (!is_keyword(id->text()) && *id != "async" && is_lone_segment_end(rest, false)) {
      b.path.segments.push_new().ident = *id;
      input.advance_to(rest);
      return {};
    }
  }
  // A bound without modifiers, the usual one, is just its path.
  const TokenTree* t = detail::next_token(input);
  if (!t || !t->is_ident() || t->is_ident("for") || t->is_ident("const") || t->is_ident("async")) {
    if (input.peek_keyword("for")) {
      QZ_TRY(lifetimes, BoundLifetimes::parse(input));
      b.lifetimes = std::move(lifetimes);
    }
    if (input.peek_punct("~") && input.peek_keyword("const", 1)) {
      b.tilde = Tilde::parse_optional(input);
      b.const_kw = input.parse_optional_keyword("const");
    } else if (input.peek_keyword("const")) {
      b.const_kw = input.parse_optional_keyword("const");
    }
    b.async_kw = input.parse_optional_keyword("async");
    if (input.peek_punct("?"))
      b.question = Question::parse_optional(input);
    else if (input.peek_punct("!"))
      b.bang = Bang::parse_optional(input);
    if (!b.lifetimes && input.peek_keyword("for")) {
      QZ_TRY(lifetimes, BoundLifetimes::parse(input));
      b.lifetimes = std::move(lifetimes);
      b.lifetimes_after_modifiers = true;
    }
  }
  return detail::parse_path_into(input, b.path, PathStyle::Type);
}

void TypeParamBound::to_tokens(TokenStream& out) const {
  // A trait named by one identifier, most bounds, is that identifier.
  if (const TraitBound* b = v.get_if<TraitBound>();
      b && !b->paren && !b->lifetimes && !b->tilde && !b->const_kw && !b->async_kw && !b->question && !b->bang) {
    if (const Ident* name = b->path.get_ident()) return out.push(*name);
  }
  v.visit([&](const auto& b) { b.to_tokens(out); });
}

namespace detail {

SyntaxResult<void> parse_bound_into(ParseInput& input, TypeParamBound& bound) {
  if (Lifetime::peek(input)) {
    QZ_TRY(lt, Lifetime::parse(input));
    bound.v = std::move(lt);
    return {};
  }
  if (input.peek_keyword("use") && input.peek_punct("<", 1)) {
    // `use<'a, T>`: kept as written, up to its closing `>`.
    TokenCursor start = input.cursor();
    QZ_CHECK(input.parse_keyword("use"));
    QZ_CHECK(Lt::parse(input));
    while (!input.peek_punct(">")) {
      if (input.is_empty()) return input.error("expected `>`");
      QZ_CHECK(input.parse_token_tree());
    }
    QZ_CHECK(Gt::parse(input));
    bound.v = start.tokens_until(input.cursor());
    return {};
  }
  TraitBound* trait = bound.trait();
  if (input.peek(Peek::group(Delimiter::Parenthesis))) {
    QZ_TRY(d, input.parenthesized());
    QZ_CHECK(parse_trait_bound(d.content, *trait));
    QZ_CHECK(d.content.expect_end());
    trait->paren = DelimSpan(*d.group);
    return {};
  }
  return parse_trait_bound(input, *trait);
}

}  // namespace detail

SyntaxResult<TypeParamBound> TypeParamBound::parse(ParseInput& input) {
  TypeParamBound bound;
  QZ_CHECK(detail::parse_bound_into(input, bound));
  return bound;
}

// ---------------------------------------------------------------- printing types


namespace {
// The visitor behind `SyntaxType::to_tokens`, with one overload per alternative of
// `SyntaxType::Variant`. A new kind of type needs its own overload here. It holds a reference to
// the output stream, so it must not outlive it.
struct TypePrinter {
  TokenStream& out;

  void operator()(const TypePath& t) { t.to_tokens(out); }
  void operator()(const TypeReference& t) {
    t.and_token.to_tokens(out);
    if (t.lifetime) t.lifetime->to_tokens(out);
    if (t.mut_kw) out.push(*t.mut_kw);
    t.elem->to_tokens(out);
  }
  // The commas are part of `elems`, a trailing one included, which keeps `(A,)` distinct from the
  // parenthesised `(A)`.
  void operator()(const TypeTuple& t) {
    out.push(t.paren.make_group(Delimiter::Parenthesis, to_token_stream(t.elems)));
  }
  void operator()(const TypeSlice& t) {
    out.push(t.bracket.make_group(Delimiter::Bracket, to_token_stream(*t.elem)));
  }
  void operator()(const TypeArray& t) {
    TokenStream inner;
    t.elem->to_tokens(inner);
    t.semi.to_tokens(inner);
    t.len->to_tokens(inner);
    out.push(t.bracket.make_group(Delimiter::Bracket, std::move(inner)));
  }
  void operator()(const TypePtr& t) {
    t.star.to_tokens(out);
    out.push(t.const_or_mut);
    t.elem->to_tokens(out);
  }
  void operator()(const Box<TypeBareFn>& boxed) {
    const TypeBareFn& t = *boxed;
    if (t.lifetimes) t.lifetimes->to_tokens(out);
    if (t.unsafe_kw) out.push(*t.unsafe_kw);
    if (t.abi) {
      out.push(t.abi->extern_kw);
      if (t.abi->name) t.abi->name->to_tokens(out);
    }
    out.push(t.fn_kw);
    TokenStream inner;
    // `BareFnArg` has no printer of its own, so the arguments and the commas between them are
    // printed by hand; `separator_after` gives null after a last argument without a comma.
    for (std::size_t i = 0; i < t.inputs.size(); ++i) {
      const BareFnArg& arg = t.inputs[i];
      detail::print_attrs(inner, arg.attrs);
      if (arg.name) inner.push(*arg.name);
      if (arg.colon) arg.colon->to_tokens(inner);
      arg.ty->to_tokens(inner);
      if (auto* sep = t.inputs.separator_after(i)) sep->to_tokens(inner);
    }
    if (const auto& v = t.variadic) {
      // A parsed `fn(u8, ...)` already has the comma as the trailing separator of `inputs`, so
      // none is added. A node built in code may lack it and gets one here; with no inputs,
      // `fn(...)` needs none.
      if (!t.inputs.empty() && !t.inputs.has_trailing()) Comma().to_tokens(inner);
      detail::print_attrs(inner, v->attrs);
      if (v->name) inner.push(*v->name);
      if (v->colon) v->colon->to_tokens(inner);
      v->dots.to_tokens(inner);
      if (v->comma) v->comma->to_tokens(inner);
    }
    out.push(t.paren.make_group(Delimiter::Parenthesis, std::move(inner)));
    t.output.to_tokens(out);
  }
  void operator()(const TypeTraitObject& t) {
    if (t.dyn_kw) out.push(*t.dyn_kw);
    t.bounds.to_tokens(out);
  }
  void operator()(const TypeImplTrait& t) {
    out.push(t.impl_kw);
    t.bounds.to_tokens(out);
  }
  void operator()(const TypeParen& t) {
    out.push(t.paren.make_group(Delimiter::Parenthesis, to_token_stream(*t.elem)));
  }
  // An invisible group is printed as a group as well, so the inner type remains one unit for
  // whoever reads the tokens next.
  void operator()(const TypeGroup& t) {
    out.push(t.group.make_group(Delimiter::None, to_token_stream(*t.elem)));
  }
  void operator()(const TypeNever& t) { t.bang.to_tokens(out); }
  void operator()(const TypeInfer& t) { out.push(t.underscore); }
  void operator()(const TypeMacro& t) {
    t.path.to_tokens(out);
    t.bang.to_tokens(out);
    out.push(t.group);
  }
  void operator()(const TypeVerbatim& t) { out.append(t.tokens); }
};
}  // namespace

void SyntaxType::to_tokens(TokenStream& out) const {
  // A path of one segment without arguments, most types, is its identifier.
  if (const TypePath* t = v_.get_if<TypePath>();
      t && !t->qself && !t->path.leading_colon && t->path.segments.size() == 1 &&
      t->path.segments[0].arguments.is_none()) {
    out.push(t->path.segments[0].ident);
    return;
  }
  v_.visit(TypePrinter{out});
}

// ---------------------------------------------------------------- parsing types

namespace {

// Peeks only and consumes nothing. Two decisions rest on it: whether `dyn` acts as a keyword, and
// whether a `+` was a trailing one.
bool can_start_bound(const ParseInput& input) noexcept {
  return Lifetime::peek(input) || input.peek(Peek::ident()) || detail::peek_path_keyword(input) ||
         input.peek_punct("::") || input.peek_punct("?") || input.peek_punct("~") ||
         input.peek(Peek::group(Delimiter::Parenthesis)) || input.peek_keyword("for") ||
         input.peek_keyword("const") || input.peek_keyword("async") || input.peek_keyword("use");
}

// At `dyn`: a trait object when a bound follows, else (edition 2015) a
// path that starts with the identifier `dyn`, as in `dyn::Trait` or `Vec<dyn>`.
bool is_dyn_type(const ParseInput& input) noexcept {
  // The cursor is still on `dyn`, hence offset 1: `dyn::Trait` is an ordinary path.
  if (input.peek_punct("::", 1)) return false;
  // The look past `dyn` happens on a fork, so `input` does not move. In `Vec<dyn>` the fork then
  // stands at `>`, which starts no bound, and the answer is false.
  ParseInput after = input.fork();
  if (auto step = after.cursor().ident()) after.advance_to(step.rest);
  return can_start_bound(after);
}

// The bounds of `dyn`/`impl` or of a bare trait object whose first bound is
// given; with `allow_plus`, further `+ Bound`s (a trailing `+` allowed).
SyntaxResult<Bounds> parse_object_bounds(ParseInput& input, bool allow_plus,
                                         Optional<TypeParamBound> first) {
  Bounds bounds;
  if (first) {
    bounds.push_value_in(input.arena(), std::move(*first));
  } else {
    QZ_TRY(b, TypeParamBound::parse(input));
    bounds.push_value_in(input.arena(), std::move(b));
  }
  while (allow_plus && input.peek_punct("+")) {
    QZ_TRY(plus, Plus::parse(input));
    bounds.push_separator(plus);
    if (!can_start_bound(input)) break;
    QZ_TRY(b, TypeParamBound::parse(input));
    bounds.push_value_in(input.arena(), std::move(b));
  }
  return bounds;
}

[[gnu::noinline]] SyntaxResult<SyntaxType> parse_bare_fn(ParseInput& input, Optional<BoundLifetimes> lifetimes) {
  TypeBareFn f;
  f.lifetimes = std::move(lifetimes);
  f.unsafe_kw = input.parse_optional_keyword("unsafe");
  if (auto extern_kw = input.parse_optional_keyword("extern")) {
    Abi abi{std::move(*extern_kw), nullopt};
    if (input.peek(Peek::string_literal())) {
      QZ_TRY(name, SyntaxStringLiteral::parse(input));
      abi.name = std::move(name);
    }
    f.abi = std::move(abi);
  }
  QZ_TRY(fn_kw, input.parse_keyword("fn"));
  f.fn_kw = std::move(fn_kw);
  QZ_TRY(d, input.parenthesized());
  f.paren = DelimSpan(*d.group);
  ParseInput& c = d.content;
  while (!c.is_empty()) {
    QZ_TRY(attrs, SyntaxAttribute::parse_outer_list(c));
    Optional<Ident> name;
    Optional<Colon> colon;
    if (c.peek(Peek::any_ident()) && c.peek_punct(":", 1) && !c.peek_punct("::", 1)) {
      QZ_TRY(n, c.parse_any_ident());
      QZ_TRY(col, Colon::parse(c));
      name = std::move(n);
      colon = col;
    }
    if (c.peek_punct("...")) {
      BareVariadic v;
      v.attrs = std::move(attrs);
      v.name = std::move(name);
      v.colon = colon;
      QZ_TRY(dots, DotDotDot::parse(c));
      v.dots = dots;
      v.comma = Comma::parse_optional(c);
      f.variadic = std::move(v);
      break;
    }
    QZ_TRY(ty, SyntaxType::parse(c));
    BareFnArg arg(Box<SyntaxType>(c.arena(), std::move(ty)));
    arg.attrs = std::move(attrs);
    arg.name = std::move(name);
    arg.colon = colon;
    f.inputs.push_value_in(c.arena(), std::move(arg));
    if (c.is_empty()) break;
    QZ_TRY(comma, Comma::parse(c));
    f.inputs.push_separator(comma);
  }
  QZ_CHECK(c.expect_end());
  QZ_TRY(output, detail::parse_return_type(input));
  f.output = std::move(output);
  return SyntaxType(std::move(f));
}

// Declared ahead because the form parsers below and `parse_type` call each other. With
// `allow_plus` false a following `+` is left unread.
SyntaxResult<SyntaxType> parse_type(ParseInput& input, bool allow_plus);

[[gnu::noinline]] SyntaxResult<SyntaxType> parse_paren(ParseInput& input) {
  QZ_TRY(d, input.parenthesized());
  ParseInput& c = d.content;
  if (c.is_empty()) return SyntaxType(TypeTuple{DelimSpan(*d.group), {}});
  QZ_TRY(first, parse_type(c, true));
  if (c.is_empty()) return SyntaxType(TypeParen{DelimSpan(*d.group), Box<SyntaxType>(input.arena(), std::move(first))});
  TypeTuple t{DelimSpan(*d.group), {}};
  t.elems.push_value_in(c.arena(), std::move(first));
  QZ_TRY(comma, Comma::parse(c));
  t.elems.push_separator(comma);
  while (!c.is_empty()) {
    QZ_TRY(ty, parse_type(c, true));
    t.elems.push_value_in(c.arena(), std::move(ty));
    if (c.is_empty()) break;
    QZ_TRY(sep, Comma::parse(c));
    t.elems.push_separator(sep);
  }
  return SyntaxType(std::move(t));
}

[[gnu::noinline]] SyntaxResult<SyntaxType> parse_brackets(ParseInput& input) {
  QZ_TRY(d, input.bracketed());
  ParseInput& c = d.content;
  QZ_TRY(elem, parse_type(c, true));
  if (c.is_empty()) return SyntaxType(TypeSlice{DelimSpan(*d.group), Box<SyntaxType>(input.arena(), std::move(elem))});
  QZ_TRY(semi, Semi::parse(c));
  QZ_TRY(len, SyntaxExpr::parse(c));
  return SyntaxType(TypeArray{DelimSpan(*d.group), Box<SyntaxType>(input.arena(), std::move(elem)), semi,
                              Box<SyntaxExpr>(input.arena(), std::move(len))});
}

// A macro or a bare trait object starting with `path`, which is read;
// else the path type.
[[gnu::noinline]] SyntaxResult<SyntaxType> finish_path_type(ParseInput& input, bool allow_plus, SyntaxPath&& path) {
  if (input.peek_punct("!") && !input.peek_punct("!=") &&
      path.segments.back().arguments.is_none()) {
    ParseInput ahead = input.fork();
    QZ_TRY(bang, Bang::parse(ahead));
    auto group = ahead.cursor().any_group();
    if (group) {
      ahead.advance_to(group.rest);
      input.advance_to(ahead);
      return SyntaxType(TypeMacro{std::move(path), bang, *group.token});
    }
  }
  if (allow_plus && input.peek_punct("+")) {
    TraitBound trait;
    trait.path = std::move(path);
    QZ_TRY(bounds, parse_object_bounds(input, true, TypeParamBound(std::move(trait))));
    return SyntaxType(TypeTraitObject{nullopt, std::move(bounds)});
  }
  return SyntaxType(TypePath{nullopt, std::move(path)});
}

// A path type, a macro, or a bare trait object starting with the path.
[[gnu::noinline]] SyntaxResult<SyntaxType> parse_path_type(ParseInput& input, bool allow_plus) {
  QZ_TRY(path, detail::parse_path(input, PathStyle::Type));
  if (const char next = detail::next_punct(input); next != '!' && next != '+')
    return SyntaxType(TypePath{nullopt, std::move(path)});
  return finish_path_type(input, allow_plus, std::move(path));
}

[[gnu::noinline]] SyntaxResult<SyntaxType> parse_group_type(ParseInput& input) {
  QZ_TRY(d, input.parse_group(Delimiter::None));
  QZ_TRY(inner, parse_type(d.content, true));
  QZ_CHECK(d.content.expect_end());
  // `$t::Assoc`: the path goes on after the group.
  if (TypePath* tp = inner.get<TypePath>();
      tp && input.peek_punct("::") && !input.peek_punct("<", 2)) {
    TypePath path = std::move(*tp);
    QZ_CHECK(detail::parse_path_rest(input, path.path, PathStyle::Type));
    return SyntaxType(std::move(path));
  }
  return SyntaxType(TypeGroup{DelimSpan(*d.group), Box<SyntaxType>(input.arena(), std::move(inner))});
}

// Each form is its own function so that a recursion through one (`&&&T`)
// only stacks that form's frame.
[[gnu::noinline]] SyntaxResult<SyntaxType> parse_for_prefixed(ParseInput& input, bool allow_plus) {
  QZ_TRY(lifetimes, BoundLifetimes::parse(input));
  if (input.peek_keyword("fn") || input.peek_keyword("unsafe") || input.peek_keyword("extern"))
    return parse_bare_fn(input, std::move(lifetimes));
  QZ_TRY(path, detail::parse_path(input, PathStyle::Type));
  TraitBound trait;
  trait.lifetimes = std::move(lifetimes);
  trait.path = std::move(path);
  QZ_TRY(bounds, parse_object_bounds(input, allow_plus, TypeParamBound(std::move(trait))));
  return SyntaxType(TypeTraitObject{nullopt, std::move(bounds)});
}

[[gnu::noinline]] SyntaxResult<SyntaxType> parse_ptr(ParseInput& input) {
  QZ_TRY(star, Star::parse(input));
  Lookahead1 which = input.lookahead1();
  if (!which.peek_keyword("const") && !which.peek_keyword("mut")) return which.error();
  QZ_TRY(kw, input.parse_any_ident());
  QZ_TRY(elem, parse_type(input, false));
  return SyntaxType(TypePtr{star, std::move(kw), Box<SyntaxType>(input.arena(), std::move(elem))});
}

[[gnu::noinline]] SyntaxResult<SyntaxType> parse_reference(ParseInput& input) {
  QZ_TRY(and_token, And::parse(input));
  Optional<Lifetime> lifetime;
  if (Lifetime lt; detail::read_lifetime(input, lt)) lifetime = std::move(lt);
  Optional<Ident> mut_kw = input.parse_optional_keyword("mut");
  QZ_TRY(elem, parse_type(input, false));
  return SyntaxType(TypeReference{and_token, std::move(lifetime), std::move(mut_kw),
                                  Box<SyntaxType>(input.arena(), std::move(elem))});
}

// `impl A + B`, `dyn A + B`, or a bare `'a + A`/`?Sized + A`.
[[gnu::noinline]] SyntaxResult<SyntaxType> parse_bounds_type(ParseInput& input, bool allow_plus,
                                                            bool is_impl, bool has_dyn) {
  Optional<Ident> kw;
  if (is_impl || has_dyn) {
    QZ_TRY(k, input.parse_any_ident());
    kw = std::move(k);
  }
  QZ_TRY(bounds, parse_object_bounds(input, allow_plus, nullopt));
  if (is_impl) return SyntaxType(TypeImplTrait{std::move(*kw), std::move(bounds)});
  return SyntaxType(TypeTraitObject{std::move(kw), std::move(bounds)});
}

// The pair holds the `<T as Trait>` part and the full path, trait segments included;
// `QSelf::position` tells the printer where to split them.
[[gnu::noinline]] SyntaxResult<SyntaxType> parse_qualified(ParseInput& input) {
  QZ_TRY(qpath, detail::parse_qpath(input, PathStyle::Type));
  return SyntaxType(TypePath{std::move(qpath.first), std::move(qpath.second)});
}

// Relies on `parse_type` having seen `!` or `_`: whatever identifier stands here is taken as the
// underscore without another check.
[[gnu::noinline]] SyntaxResult<SyntaxType> parse_single_token(ParseInput& input) {
  if (input.peek_punct("!")) {
    QZ_TRY(bang, Bang::parse(input));
    return SyntaxType(TypeNever{bang});
  }
  QZ_TRY(underscore, input.parse_any_ident());
  return SyntaxType(TypeInfer{std::move(underscore)});
}

// Where no type starts: every form that parse_type looks for, in its order.
[[gnu::noinline, gnu::cold]] SyntaxError type_error(const ParseInput& input) {
  Lookahead1 la = input.lookahead1();
  for (const Peek& p : {Peek::group(Delimiter::Parenthesis), Peek::group(Delimiter::Bracket), Peek::punct("!"),
                        Peek::keyword("_"), Peek::punct("*"), Peek::punct("&"), Peek::keyword("fn"),
                        Peek::keyword("unsafe"), Peek::keyword("extern"), Peek::keyword("impl"), Peek::keyword("dyn"),
                        Peek::punct("<"), Peek::punct("::"), Peek::ident(), Peek::lifetime(), Peek::punct("?")})
    la.peek(p);
  return la.error();
}

SyntaxResult<SyntaxType> parse_type(ParseInput& input, bool allow_plus) {
  DepthGuard guard(input);
  if (!guard) return guard.error();

  // The common case first: an identifier that is no keyword (nor `dyn`,
  // which is none on edition 2015) can only start a path, and every test
  // below would fail on it.
  TokenCursor rest;
  if (const Ident* id = input.cursor().ident_here(rest); id && !is_keyword(id->text()) && *id != "dyn") {
    if (is_lone_segment_end(rest)) {
      SyntaxType ty(TypePath{nullopt, SyntaxPath::from_ident(*id)});
      input.advance_to(rest);
      return ty;
    }
    return parse_path_type(input, allow_plus);
  }
  if (input.peek(Peek::group(Delimiter::None))) return parse_group_type(input);
  if (input.peek_keyword("for")) return parse_for_prefixed(input, allow_plus);

  // Plain peeks choose the form; a lookahead is made only for the error.
  if (input.peek(Peek::group(Delimiter::Parenthesis))) return parse_paren(input);
  if (input.peek(Peek::group(Delimiter::Bracket))) return parse_brackets(input);
  if (input.peek_punct("!") || input.peek_keyword("_")) return parse_single_token(input);
  if (input.peek_punct("*")) return parse_ptr(input);
  if (input.peek_punct("&")) return parse_reference(input);
  if (input.peek_keyword("fn") || input.peek_keyword("unsafe") || input.peek_keyword("extern"))
    return parse_bare_fn(input, nullopt);
  if (input.peek_keyword("impl")) return parse_bounds_type(input, allow_plus, true, false);
  if (input.peek_keyword("dyn") && is_dyn_type(input)) return parse_bounds_type(input, allow_plus, false, true);
  if (input.peek_punct("<")) return parse_qualified(input);
  if (input.peek_punct("::") || detail::peek_path_keyword(input) || input.peek(Peek::ident()))
    return parse_path_type(input, allow_plus);
  if (input.peek(Peek::lifetime()) || input.peek_punct("?"))
    return parse_bounds_type(input, allow_plus, false, false);
  return type_error(input);
}

// Ends what `v` holds, so that another kind is made in its place. A type
// made by default, the usual one here, holds a stream without storage:
// there is nothing to drop.
void drop_for_new_kind(SyntaxType::Variant& v) noexcept {
  using Variant = SyntaxType::Variant;
  if (const TypeVerbatim* t = v.get_if<TypeVerbatim>(); !t || t->tokens.trees().capacity() != 0) v.~Variant();
}

// An empty path type in place of what `ty` held.
TypePath& become_path(SyntaxType& ty) noexcept {
  using Variant = SyntaxType::Variant;
  Variant& v = ty.variant();
  drop_for_new_kind(v);
  ::new (static_cast<void*>(&v)) Variant(at_index<0>);
  return *v.at<0>();
}

// `&'a mut T` into `ty` in place of what it held, at the `&`; the caller
// holds the depth guard of the reference. A plain identifier as the
// referenced type, the usual one, is read into its box at once.
SyntaxResult<void> parse_reference_into(ParseInput& input, SyntaxType& ty) {
  using Variant = SyntaxType::Variant;
  Variant& v = ty.variant();
  drop_for_new_kind(v);
  ::new (static_cast<void*>(&v))
      Variant(at_index<1>, TypeReference{And(), nullopt, nullopt, Box<SyntaxType>(input.arena(), SyntaxType())});
  TypeReference& r = *v.at<1>();
  QZ_TRY(and_token, And::parse(input));
  r.and_token = and_token;
  if (Lifetime lt; detail::read_lifetime(input, lt)) r.lifetime = std::move(lt);
  detail::read_optional_keyword(input, "mut", r.mut_kw);
  TokenCursor rest;
  if (const Ident* id = input.cursor().ident_here(rest);
      id && !is_keyword(id->text()) && *id != "dyn" && is_lone_segment_end(rest)) {
    DepthGuard guard(input);
    if (!guard) return guard.error();
    detail::make_ident_type(*r.elem, *id);
    input.advance_to(rest);
    return {};
  }
  QZ_TRY(elem, parse_type(input, false));
  *r.elem = std::move(elem);
  return {};
}

}  // namespace

namespace detail {

void make_ident_type(SyntaxType& ty, const Ident& ident) { become_path(ty).path.segments.push_new().ident = ident; }

SyntaxResult<void> parse_type_into(ParseInput& input, SyntaxType& ty) {
  // A path that starts with a plain identifier, nearly every type, is read
  // into `ty` at once; everything else is read as a whole and moved in.
  TokenCursor rest;
  if (const Ident* id = input.cursor().ident_here(rest); id && !is_keyword(id->text()) && *id != "dyn") {
    DepthGuard guard(input);
    if (!guard) return guard.error();
    if (is_lone_segment_end(rest)) {
      make_ident_type(ty, *id);
      input.advance_to(rest);
      return {};
    }
    TypePath& path = become_path(ty);
    QZ_CHECK(parse_path_into(input, path.path, PathStyle::Type));
    if (const char next = next_punct(input); next != '!' && next != '+') return {};
    QZ_TRY(other, finish_path_type(input, true, std::move(path.path)));
    ty = std::move(other);
    return {};
  }
  if (TokenCursor after; input.cursor().punct_here('&', after)) {
    DepthGuard guard(input);
    if (!guard) return guard.error();
    return parse_reference_into(input, ty);
  }
  QZ_TRY(other, parse_type(input, true));
  ty = std::move(other);
  return {};
}

}  // namespace detail

SyntaxResult<SyntaxType> SyntaxType::parse(ParseInput& input) { return parse_type(input, true); }

// On `A + B`, `parse` returns a trait object with two bounds, while this returns the path type `A`
// and leaves the input at `+`.
SyntaxResult<SyntaxType> SyntaxType::parse_without_plus(ParseInput& input) {
  return parse_type(input, false);
}

}  // namespace quenzel::lang
