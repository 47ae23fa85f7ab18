#include "lang/syntax/detail.hpp"

namespace quenzel::lang {

using detail::DepthGuard;
using detail::PathStyle;

SyntaxExpr::SyntaxExpr() : v_(TokenStream{}) {}
SyntaxExpr::SyntaxExpr(ExprPath node) : v_(std::move(node)) {}
SyntaxExpr::SyntaxExpr(SyntaxLiteral node) : v_(std::move(node)) {}
SyntaxExpr::SyntaxExpr(ExprBlock node) : v_(std::move(node)) {}
SyntaxExpr::SyntaxExpr(TokenStream node) : v_(std::move(node)) {}
SyntaxExpr::SyntaxExpr(ExprGroup node) : v_(std::move(node)) {}
QZ_NODE_DEFAULTS(SyntaxExpr);

void SyntaxExpr::to_tokens(TokenStream& out) const {
  if (auto* p = path()) {
    p->to_tokens(out);
  } else if (auto* l = literal()) {
    l->to_tokens(out);
  } else if (auto* b = block()) {
    out.push(b->brace.make_group(Delimiter::Brace, to_token_stream(*b->inner)));
  } else if (auto* g = group()) {
    out.push(g->group.make_group(Delimiter::None, to_token_stream(*g->inner)));
  } else {
    out.append(*verbatim());
  }
}

bool operator==(const SyntaxExpr& a, const SyntaxExpr& b) {
  // Equal indexes mean both sides hold the same form, so the accessors on `b` below can be
  // dereferenced unchecked.
  if (a.v_.index() != b.v_.index()) return false;
  if (auto* t = a.verbatim()) return same_tokens(*t, *b.verbatim());
  if (auto* p = a.path()) return *p == *b.path();
  if (auto* l = a.literal()) return *l == *b.literal();
  if (auto* g = a.group()) return *g == *b.group();
  return *a.block() == *b.block();
}

namespace {

using Stop = bool (*)(const ParseInput&) noexcept;

bool stop_at_end(const ParseInput& input) noexcept { return input.is_empty(); }
bool stop_at_comma(const ParseInput& input) noexcept { return input.is_empty() || input.peek_punct(","); }

SyntaxResult<SyntaxExpr> parse_expr(ParseInput& input, Stop stop);

// An expression path (`N`, `a::B`, `<T as Tr>::N`), or an error.
SyntaxResult<ExprPath> parse_expr_path(ParseInput& input) {
  if (input.peek_punct("<")) {
    QZ_TRY(qpath, detail::parse_qpath(input, PathStyle::Expr));
    return ExprPath{std::move(qpath.first), std::move(qpath.second)};
  }
  QZ_TRY(path, detail::parse_path(input, PathStyle::Expr));
  return ExprPath{nullopt, std::move(path)};
}

// `{ ... }`: the block's contents read as one expression where they are one.
SyntaxResult<ExprBlock> parse_block(ParseInput& input) {
  QZ_TRY(d, input.braced());
  QZ_TRY(inner, parse_expr(d.content, stop_at_end));
  return ExprBlock{DelimSpan(*d.group), Box<SyntaxExpr>(input.arena(), std::move(inner))};
}

// Tokens of an expression of no form parsed here, up to `stop`. A
// turbofish `::<...>` and a `<...>` at the start of a path are taken whole,
// so their commas do not end the expression.
SyntaxResult<SyntaxExpr> scan_expr(ParseInput& input, Stop stop) {
  TokenCursor start = input.cursor();
  // Tells an opening `<` from a comparison: in `a < b, c` the `<` follows an operand, so the scan
  // ends at the comma, while the leading `<` of `<T as Tr<A, B>>::N + 1` opens a bracket and the
  // comma inside is kept.
  bool operand_before = false;  // the previous token ends an operand
  int angle = 0;
  bool any = false;
  // Inside angle brackets the stop condition is ignored; only the end of the input ends the scan
  // there.
  while (!input.is_empty() && (angle > 0 || !stop(input))) {
    any = true;
    TokenCursor c = input.cursor();
    if (auto p = c.punct()) {
      char ch = p.token->ch();
      if (ch == ':' && p.token->is_joint()) {
        auto second = p.rest.punct();
        if (second && second.token->ch() == ':') {
          input.advance_to(second.rest);
          if (input.peek_punct("<")) {
            QZ_CHECK(Lt::parse(input));
            ++angle;
          }
          operand_before = false;
          continue;
        }
      }
      if (ch == '<' && (angle > 0 || !operand_before)) {
        ++angle;
      } else if (ch == '>' && angle > 0) {
        --angle;
      } else if (ch == '-' && p.token->is_joint()) {
        // `->` inside angle brackets closes nothing.
        auto next = p.rest.punct();
        // In `f::<fn(A) -> B, C>()`, counting this `>` would bring `angle` to 0 and end the
        // expression at the comma before `C`.
        if (next && next.token->ch() == '>') {
          input.advance_to(next.rest);
          operand_before = false;
          continue;
        }
      }
      input.advance_to(p.rest);
      operand_before = ch == '>' || ch == '?';
      continue;
    }
    if (auto lt = c.lifetime()) {
      input.advance_to(lt.rest);
      operand_before = true;
      continue;
    }
    auto tree = c.token_tree();
    input.advance_to(tree.rest);
    // A keyword such as `return` or `as` leaves the next `<` free to open a path; `self` and
    // `Self` are values or types, so they count as operands, as do literals and groups.
    operand_before = !tree.token->is_ident() || !is_keyword(tree.token->ident()->text()) ||
                     *tree.token->ident() == "self" || *tree.token->ident() == "Self";
  }
  // Reached with empty input under stop_at_comma; parse_expr has already dealt with the other
  // empty cases.
  if (!any) return input.error("expected expression");
  return SyntaxExpr(start.tokens_until(input.cursor()));
}

SyntaxResult<SyntaxExpr> parse_expr(ParseInput& input, Stop stop) {
  DepthGuard guard(input);
  if (!guard) return guard.error();
  if (stop(input) && !input.is_empty()) return input.error("expected expression");
  if (input.is_empty() && stop == stop_at_end) return SyntaxExpr(TokenStream{});  // `{}`
  if (SyntaxLiteral::peek(input)) {
    ParseInput ahead = input.fork();
    if (auto lit = SyntaxLiteral::parse(ahead); lit && stop(ahead)) {
      input.advance_to(ahead);
      return SyntaxExpr(std::move(*lit));
    }
  } else if (input.peek(Peek::group(Delimiter::Brace))) {
    ParseInput ahead = input.fork();
    if (auto block = parse_block(ahead); block && stop(ahead)) {
      input.advance_to(ahead);
      return SyntaxExpr(std::move(*block));
    }
  } else if (input.peek(Peek::group(Delimiter::None))) {
    ParseInput ahead = input.fork();
    if (auto d = ahead.parse_group(Delimiter::None); d && !d->content.is_empty() && stop(ahead)) {
      if (auto inner = parse_expr(d->content, stop_at_end)) {
        input.advance_to(ahead);
        return SyntaxExpr(ExprGroup{DelimSpan(*d->group), Box<SyntaxExpr>(input.arena(), std::move(*inner))});
      }
    }
  } else if (detail::peek_path_start(input) || input.peek_punct("<")) {
    ParseInput ahead = input.fork();
    if (auto path = parse_expr_path(ahead); path && stop(ahead)) {
      input.advance_to(ahead);
      return SyntaxExpr(std::move(*path));
    }
  }
  return scan_expr(input, stop);
}

}  // namespace

SyntaxResult<SyntaxExpr> SyntaxExpr::parse(ParseInput& input) {
  // parse_expr accepts empty input as the contents of `{}`, so a missing expression has to be
  // refused here.
  if (input.is_empty()) return input.error("expected expression");
  return parse_expr(input, stop_at_end);
}

SyntaxResult<SyntaxExpr> SyntaxExpr::parse_until_comma(ParseInput& input) {
  return parse_expr(input, stop_at_comma);
}

SyntaxResult<SyntaxExpr> SyntaxExpr::parse_const_arg(ParseInput& input) {
  // Takes one literal, block or path and never scans: from `1 + 2` only `1` is read and `+ 2`
  // stays for the caller. A path starting with `<` is refused too.
  Lookahead1 la = input.lookahead1();
  if (SyntaxLiteral::peek(input)) {
    QZ_TRY(lit, SyntaxLiteral::parse(input));
    return SyntaxExpr(std::move(lit));
  }
  la.peek(Peek::literal());  // named in the error
  if (la.peek(Peek::group(Delimiter::Brace))) {
    QZ_TRY(block, parse_block(input));
    return SyntaxExpr(std::move(block));
  }
  if (la.peek(Peek::ident()) || la.peek_punct("::") || detail::peek_path_keyword(input)) {
    QZ_TRY(path, parse_expr_path(input));
    return SyntaxExpr(std::move(path));
  }
  return la.error();
}

}  // namespace quenzel::lang
