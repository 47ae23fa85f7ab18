#include "lang/syntax/detail.hpp"

namespace quenzel::lang {

QZ_NODE_DEFAULTS(SyntaxAttribute);

void detail::print_attrs(TokenStream& out, const Vec<SyntaxAttribute>& attrs) {
  for (const auto& a : attrs) a.to_tokens(out);
}

void SyntaxAttribute::to_tokens(TokenStream& out) const {
  pound.to_tokens(out);
  if (bang) bang->to_tokens(out);
  TokenStream inner;
  // Room for three tokens per segment, a name and `::`, plus two for what follows; a longer value
  // just grows the stream.
  inner.reserve(path.segments.size() * 3 + 2);
  path.to_tokens(inner);
  if (list_) {
    inner.push(*list_);
  } else if (value_) {
    eq_->to_tokens(inner);
    (*value_)->to_tokens(inner);
  }
  out.push(bracket.make_group(Delimiter::Bracket, std::move(inner)));
}

SyntaxResult<void> SyntaxAttribute::read(ParseInput& input, SyntaxAttribute& attr, bool inner) {
  QZ_TRY(pound, Pound::parse(input));
  attr.pound = pound;
  if (inner) {
    QZ_TRY(bang, Bang::parse(input));
    attr.bang = bang;
  }
  QZ_TRY(d, input.bracketed());
  attr.bracket = DelimSpan(*d.group);
  ParseInput& c = d.content;
  QZ_CHECK(detail::parse_meta_path_into(c, attr.path));
  if (auto list = c.cursor().any_group()) {
    attr.list_ = *list.token;
    c.advance_to(list.rest);
  } else if (c.peek_punct("=")) {
    QZ_TRY(eq, Eq::parse(c));
    attr.eq_ = eq;
    // A lone literal (`doc = "..."`, the usual value) is the expression
    // the full grammar would make of it, at one look.
    if (auto lit = c.cursor().literal(); lit && lit.rest.eof()) {
      detail::DepthGuard guard(c);
      if (!guard) return guard.error();
      attr.value_.emplace(input.arena(), SyntaxExpr(SyntaxLiteral(*lit.token)));
      c.advance_to(lit.rest);
      return {};
    }
    QZ_TRY(value, SyntaxExpr::parse(c));
    attr.value_.emplace(input.arena(), std::move(value));
  }
  return c.expect_end();
}

SyntaxResult<SyntaxAttribute> SyntaxAttribute::parse_outer(ParseInput& input) {
  SyntaxAttribute attr;
  QZ_CHECK(read(input, attr, false));
  return attr;
}

SyntaxResult<SyntaxAttribute> SyntaxAttribute::parse_inner(ParseInput& input) {
  SyntaxAttribute attr;
  QZ_CHECK(read(input, attr, true));
  return attr;
}

// `#` and then a bracketed group.
static bool at_outer_attr(const ParseInput& input) noexcept {
  return input.peek_punct("#") && input.peek(Peek::group(Delimiter::Bracket), 1);
}

SyntaxResult<void> SyntaxAttribute::parse_outer_list_into(ParseInput& input, Vec<SyntaxAttribute>& attrs) {
  // Room for those written plainly, `#` right before its brackets, at once:
  // a list regrown would move every attribute again.
  std::size_t plain = 0;
  TokenCursor at = input.cursor(), rest;
  while (at.punct_here('#', rest)) {
    const TokenTree* t = rest.current();
    const Group* g = t ? t->group() : nullptr;
    if (!g || g->delimiter() != Delimiter::Bracket) break;
    ++plain;
    at = rest.token_tree().rest;  // past the group, which is no lifetime
  }
  attrs.reserve_in(input.arena(), attrs.size() + plain);
  // Read in place: an attribute moved into the list would move every member.
  // Those counted need no second look.
  for (; plain > 0 || at_outer_attr(input); plain -= plain > 0) QZ_CHECK(read(input, attrs.emplace_back(), false));
  return {};
}

SyntaxResult<Vec<SyntaxAttribute>> SyntaxAttribute::parse_outer_list(ParseInput& input) {
  Vec<SyntaxAttribute> attrs;
  QZ_CHECK(detail::read_outer_attrs(input, attrs));
  return attrs;
}

SyntaxError SyntaxAttribute::args_error() const {
  String text;
  if (path.leading_colon) text += "::";
  for (std::size_t i = 0; i < path.segments.size(); ++i) {
    if (i) text += "::";
    text += path.segments[i].ident.text();
  }
  String style = bang ? "#!" : "#";
  if (value_)
    return SyntaxError(eq_->span(), "expected parentheses: " + style + "[" + text + "(...)]");
  return SyntaxError::spanned(path, "expected attribute arguments in parentheses: " + style + "[" +
                                        text + "(...)]");
}

SyntaxResult<SyntaxAttribute> SyntaxAttribute::parse(ParseInput& input) { return parse_outer(input); }

// Prints both sides to fresh streams on each call, so comparing costs as much as printing twice.
bool operator==(const SyntaxAttribute& a, const SyntaxAttribute& b) {
  return same_tokens(to_token_stream(a), to_token_stream(b));
}

}  // namespace quenzel::lang
