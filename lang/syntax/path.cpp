#include "lang/syntax/detail.hpp"

namespace quenzel::lang {

using detail::PathStyle;

PathSegment::PathSegment(Ident id) : ident(std::move(id)) {}

PathArguments::PathArguments(Arena* arena, AngleBracketedArgs args)
    : v(Box<AngleBracketedArgs>(arena, std::move(args))) {}
PathArguments::PathArguments(Arena* arena, ParenthesizedArgs args)
    : v(Box<ParenthesizedArgs>(arena, std::move(args))) {}
QZ_NODE_DEFAULTS(PathArguments);
bool operator==(const PathArguments& a, const PathArguments& b) { return a.v == b.v; }

PathSegments::PathSegments(const PathSegments& other)
    : rest_(other.rest_ ? new PathSegmentsRest(*other.rest_) : nullptr), size_(other.size_) {
  if (size_ == 1) ::new (static_cast<void*>(&one_)) PathSegment(other.one_);
}
PathSegments::PathSegments(PathSegments&& other) noexcept : rest_(other.rest_), size_(other.size_) {
  // A segment owns by pointer or holds its bytes inline (its identifier,
  // its boxed arguments), so it moves by its bytes and the source forgets it.
  if (size_ == 1) __builtin_memcpy(static_cast<void*>(&one_), static_cast<const void*>(&other.one_), sizeof one_);
  other.rest_ = nullptr;
  other.size_ = 0;
}
PathSegments& PathSegments::operator=(PathSegments&& other) noexcept {
  if (this != &other) {
    this->~PathSegments();
    ::new (static_cast<void*>(this)) PathSegments(std::move(other));
  }
  return *this;
}
PathSegments& PathSegments::operator=(const PathSegments& other) {
  if (this != &other) *this = PathSegments(other);
  return *this;
}
void PathSegments::drop_rest() noexcept {
  rest_->~PathSegmentsRest();
  if (!detail::arena_held(rest_)) {
    ::operator delete(rest_);  // unsized: an arena's heap block may be larger
  } else {
    detail::arena_forget(rest_, sizeof(PathSegmentsRest));
  }
}

// Past the first segment, the segments move to the heap block with the
// separators; room for four, as paths are short.
static Vec<PathSegment>& spill_to_rest(PathSegmentsRest*& rest, PathSegment& one, std::size_t size) {
  if (!rest) rest = new PathSegmentsRest();
  if (size == 1) {
    rest->items.reserve(4);
    rest->items.push_back(std::move(one));
    one.~PathSegment();
  }
  return rest->items;
}

void PathSegments::push_value(PathSegment&& value) {
  if (size_ == 0)
    ::new (static_cast<void*>(&one_)) PathSegment(std::move(value));
  else
    spill_to_rest(rest_, one_, size_).push_back(std::move(value));
  ++size_;
}

PathSegment& PathSegments::push_new() {
  PathSegment* seg =
      size_ == 0 ? ::new (static_cast<void*>(&one_)) PathSegment() : &spill_to_rest(rest_, one_, size_).emplace_back();
  ++size_;
  return *seg;
}

void PathSegments::push_separator(PathSep sep, Arena* arena) {
  if (!rest_) {
    // The segment that follows goes there too: room for four, as paths are short.
    rest_ = arena ? ::new (arena->take(sizeof(PathSegmentsRest))) PathSegmentsRest() : new PathSegmentsRest();
    rest_->seps.reserve_in(arena, 3);
    if (arena) rest_->items.reserve_in(arena, 4);
  }
  rest_->seps.push_back(sep);
}

// For building paths by hand: pushing `a`, then `b`, gives `a::b` with a default separator. After
// an explicit trailing `::` no second one is added.
void PathSegments::push(PathSegment value) {
  if (size_ > 0 && !has_trailing()) push_separator(PathSep{});
  push_value(std::move(value));
}

void PathSegments::to_tokens(TokenStream& out) const {
  const PathSegment* items = begin();
  const std::size_t seps = separator_count();
  for (std::size_t i = 0; i < size_; ++i) {
    items[i].to_tokens(out);
    // There can be one separator fewer than segments, or as many when the list ends in `::`. The
    // bound covers both and avoids reading past the last separator.
    if (i < seps) rest_->seps[i].to_tokens(out);
  }
}

// Separators are compared by number alone, so `a::b` differs from `a::b::`, while two separators
// in the same place count as equal wherever they came from.
bool operator==(const PathSegments& a, const PathSegments& b) {
  if (a.size_ != b.size_ || a.separator_count() != b.separator_count()) return false;
  for (std::size_t i = 0; i < a.size_; ++i)
    if (!(a[i] == b[i])) return false;
  return true;
}

QZ_NODE_DEFAULTS(SyntaxPath);
QZ_NODE_DEFAULTS(AngleBracketedArgs);
bool operator==(const SyntaxPath& a, const SyntaxPath& b) {
  return a.leading_colon == b.leading_colon && a.segments == b.segments;
}

GenericArgument::GenericArgument(Lifetime arg) : v(std::move(arg)) {}
GenericArgument::GenericArgument(SyntaxType arg) : v(std::move(arg)) {}
GenericArgument::GenericArgument(SyntaxExpr arg) : v(std::move(arg)) {}
GenericArgument::GenericArgument(AssocType arg) : v(std::move(arg)) {}
GenericArgument::GenericArgument(AssocConst arg) : v(std::move(arg)) {}
GenericArgument::GenericArgument(Constraint arg) : v(std::move(arg)) {}
QZ_NODE_DEFAULTS(GenericArgument);
bool operator==(const GenericArgument& a, const GenericArgument& b) { return a.v == b.v; }

// ---------------------------------------------------------------- printing

void AngleBracketedArgs::to_tokens(TokenStream& out) const {
  if (colon2) colon2->to_tokens(out);
  lt.to_tokens(out);
  args.to_tokens(out);
  gt.to_tokens(out);
}

void ReturnType::to_tokens(TokenStream& out) const {
  // The type decides whether anything is printed: an arrow without a type yields no tokens, and a
  // type without an arrow gets a default one.
  if (!ty) return;
  if (arrow)
    arrow->to_tokens(out);
  else
    RArrow().to_tokens(out);
  (*ty)->to_tokens(out);
}

void ParenthesizedArgs::to_tokens(TokenStream& out) const {
  // The inputs are printed into a stream of their own, since they have to become the contents of
  // one group token. The return type follows outside that group.
  out.push(paren.make_group(Delimiter::Parenthesis, to_token_stream(inputs)));
  output.to_tokens(out);
}

void PathArguments::to_tokens(TokenStream& out) const {
  if (auto* a = angle_bracketed()) a->to_tokens(out);
  if (auto* p = parenthesized()) p->to_tokens(out);
}

void PathSegment::to_tokens(TokenStream& out) const {
  out.push(ident);
  if (!arguments.is_none()) arguments.to_tokens(out);
}

void SyntaxPath::to_tokens(TokenStream& out) const {
  if (leading_colon) leading_colon->to_tokens(out);
  segments.to_tokens(out);
}

void TypePath::to_tokens(TokenStream& out) const { detail::print_qpath(out, qself, path); }
void ExprPath::to_tokens(TokenStream& out) const { detail::print_qpath(out, qself, path); }

void GenericArgument::to_tokens(TokenStream& out) const {
  v.visit([&](const auto& arg) {
    using T = std::decay_t<decltype(arg)>;
    // These three forms share an opening, a name with optional generics, and differ after it:
    // `Item = T`, `N = 3`, `Item: Bound`. The other alternatives print themselves.
    if constexpr (std::is_same_v<T, AssocType> || std::is_same_v<T, AssocConst> ||
                  std::is_same_v<T, Constraint>) {
      out.push(arg.ident);
      if (arg.generics) arg.generics->to_tokens(out);
      if constexpr (std::is_same_v<T, AssocType>) {
        arg.eq.to_tokens(out);
        arg.ty.to_tokens(out);
      } else if constexpr (std::is_same_v<T, AssocConst>) {
        arg.eq.to_tokens(out);
        arg.value.to_tokens(out);
      } else {
        arg.colon.to_tokens(out);
        arg.bounds.to_tokens(out);
      }
    } else {
      arg.to_tokens(out);
    }
  });
}

// ---------------------------------------------------------------- queries

SyntaxPath SyntaxPath::from_ident(Ident ident) {
  SyntaxPath path;
  path.segments.push(PathSegment(std::move(ident)));
  return path;
}

bool SyntaxPath::is_ident(Str text) const {
  const Ident* id = get_ident();
  return id && *id == text;
}

// Gives the name only for a path that is one bare identifier: `Vec` qualifies, while `::Vec`,
// `std::Vec` and `Vec<u8>` give null. The pointer refers into this path and is good only while its
// segments stay unchanged.
const Ident* SyntaxPath::get_ident() const {
  if (leading_colon || segments.size() != 1 || !segments[0].arguments.is_none()) return nullptr;
  return &segments[0].ident;
}

// ---------------------------------------------------------------- parsing

namespace detail {

bool peek_path_keyword(const ParseInput& input, std::size_t n) noexcept {
  // One look at the token, not one peek per word: paths are everywhere.
  TokenCursor c = input.cursor();
  for (std::size_t i = 0; i < n; ++i) {
    c = c.ignore_none();
    if (c.eof()) return false;
    c = c.skip();
  }
  const auto step = c.ident();
  if (!step) return false;
  const Str t = step.token->text();
  return t == "self" || t == "super" || t == "crate" || t == "Self";
}

// A qualified path such as `<T>::Item` starts with `<` and is not recognised here, so callers that
// accept one must test for it separately.
bool peek_path_start(const ParseInput& input) noexcept {
  return input.peek(Peek::ident()) || input.peek_punct("::") || peek_path_keyword(input);
}

// The lone `T` at the position read into a new argument of `list`, up to
// `rest`; false, nothing read, when the nesting limit is reached.
static bool push_lone_argument(ParseInput& input, SeparatedList<GenericArgument>& list, const Ident& id,
                               TokenCursor rest) {
  DepthGuard guard(input);
  if (!guard) return false;
  // Built in the list's new argument, a type made in place of its default.
  GenericArgument& arg = list.push_new_in(input.arena());
  using Variant = decltype(arg.v);
  arg.v.~Variant();
  ::new (static_cast<void*>(&arg.v)) Variant(at_index<1>);
  make_ident_type(*arg.v.at<1>(), id);
  input.advance_to(rest);
  return true;
}

// A lone `T` is a one-segment type path at once; anything else takes the
// full grammar. The depth limit holds as it does for any type.
static SyntaxResult<void> read_argument(ParseInput& input, void* list) {
  TokenCursor rest;
  if (const Ident* id = lone_ident_in_list(input, rest)) {
    if (push_lone_argument(input, *static_cast<SeparatedList<GenericArgument>*>(list), *id, rest)) return {};
  }
  return read_into<GenericArgument, Comma>(input, list);
}

static SyntaxResult<void> parse_angle_bracketed_into(ParseInput& input, AngleBracketedArgs& args) {
  // `<` right here, the usual start, has no `::` before it.
  if (TokenCursor after; const Punct* lt = input.cursor().punct_here('<', after)) {
    // `<T>`, the most common list, at one look.
    ParseInput inner = input.fork();
    inner.advance_to(after);
    TokenCursor rest, end;
    const Ident* id = lone_ident_in_list(inner, rest);
    const Punct* gt = id ? rest.punct_here('>', end) : nullptr;
    if (gt && push_lone_argument(inner, args.args, *id, rest)) {
      args.lt.spans[0] = lt->span();
      args.lt.spacing = lt->spacing();
      args.gt.spans[0] = gt->span();
      args.gt.spacing = gt->spacing();
      input.advance_to(end);
      return {};
    }
  } else {
    args.colon2 = PathSep::parse_optional(input);
  }
  QZ_TRY(lt, Lt::parse(input));
  args.lt = lt;
  args.args.reserve_in(input.arena(), 1);  // one argument is the most common
  QZ_CHECK(parse_list_until_gt(input, &args.args, read_argument,
                               push_separator_into<GenericArgument, Comma>));
  QZ_TRY(gt, Gt::parse(input));
  args.gt = gt;
  return {};
}

SyntaxResult<ReturnType> parse_return_type(ParseInput& input) {
  ReturnType ret;
  if (!input.peek_punct("->")) return ret;
  QZ_TRY(arrow, RArrow::parse(input));
  QZ_TRY(ty, SyntaxType::parse_without_plus(input));
  ret.arrow = arrow;
  ret.ty.emplace(input.arena(), std::move(ty));
  return ret;
}

static SyntaxResult<ParenthesizedArgs> parse_parenthesized(ParseInput& input) {
  QZ_TRY(d, input.parenthesized());
  ParenthesizedArgs args;
  args.paren = DelimSpan(*d.group);
  // The inputs are read from the group's own contents, but the return type below comes from the
  // outer input, because `->` stands after the closing parenthesis.
  QZ_TRY(inputs, SeparatedList<SyntaxType>::parse_terminated(d.content));
  args.inputs = std::move(inputs);
  QZ_TRY(output, parse_return_type(input));
  args.output = std::move(output);
  return args;
}

// What `::` starts at the position: nothing (no `::`), a next segment, or
// a turbofish `::<`. Two `:` standing right here are told at one look;
// anything through invisible groups takes the peeks. When the two `:`
// stand right here, `here` (if given) is set to the position past them and
// `sep` to them as read; else it is left the default position.
enum class SepAhead { None, Segment, Turbofish };
static SepAhead sep_ahead(const ParseInput& input, PathSep* sep = nullptr, TokenCursor* here = nullptr) noexcept {
  TokenCursor first, second;
  const Punct* p = input.cursor().punct_here(':', first);
  const Punct* q = p && p->is_joint() ? first.punct_here(':', second) : nullptr;
  if (q) {
    if (here) {
      *here = second;
      sep->spans[0] = p->span();
      sep->spans[1] = q->span();
      sep->spacing = q->spacing();
    }
    const TokenTree* t = second.current();
    if (!t) return SepAhead::Segment;
    if (const Punct* after = t->punct()) return after->ch() == '<' ? SepAhead::Turbofish : SepAhead::Segment;
    if (!t->group() || t->group()->delimiter() != Delimiter::None) return SepAhead::Segment;
    if (here) *here = TokenCursor();
  }
  if (!input.peek_punct("::")) return SepAhead::None;
  return input.peek_punct("<", 2) ? SepAhead::Turbofish : SepAhead::Segment;
}

SyntaxResult<void> parse_segment_into(ParseInput& input, PathSegment& segment, PathStyle style) {
  // An identifier that is no keyword, or a path keyword: the usual start,
  // taken at one look.
  if (const Ident* id = take_plain_ident(input)) {
    segment.ident = *id;
  } else if (const auto step = input.cursor().ident();
             step && (!is_keyword(step.token->text()) || peek_path_keyword(input))) {
    segment.ident = *step.token;
    input.advance_to(step.rest);
  } else {
    QZ_TRY(id, input.parse_ident());
    segment.ident = std::move(id);
  }
  if (style == PathStyle::Mod) return {};
  // Most segments end before a token that can start no arguments.
  if (const TokenTree* next = next_token(input);
      !next || next->is_ident() || next->is_literal() ||
      (next->is_punct() && !next->is_punct('<') && !next->is_punct(':')) ||
      (next->group() && next->group()->delimiter() != Delimiter::Parenthesis))
    return {};
  bool angle = ((style == PathStyle::Type || style == PathStyle::Angle) && input.peek_punct("<") &&
                !input.peek_punct("<=")) ||
               sep_ahead(input) == SepAhead::Turbofish;
  if (angle) {
    // Boxed in place of the segment's empty arguments, not assigned.
    using Variant = decltype(segment.arguments.v);
    segment.arguments.v.~Variant();
    ::new (static_cast<void*>(&segment.arguments.v))
        Variant(at_index<1>, Box<AngleBracketedArgs>(input.arena(), AngleBracketedArgs()));
    QZ_CHECK(parse_angle_bracketed_into(input, *segment.arguments.angle_bracketed()));
  } else if (style == PathStyle::Type && input.peek(Peek::group(Delimiter::Parenthesis))) {
    QZ_TRY(args, parse_parenthesized(input));
    segment.arguments = PathArguments(input.arena(), std::move(args));
  }
  return {};
}

SyntaxResult<PathSegment> parse_segment(ParseInput& input, PathStyle style) {
  PathSegment segment;
  QZ_CHECK(parse_segment_into(input, segment, style));
  return segment;
}

SyntaxResult<void> parse_path_rest(ParseInput& input, SyntaxPath& path, PathStyle style) {
  for (;;) {
    // `::` standing right here is read as it is looked at.
    PathSep sep;
    TokenCursor here;
    if (TokenCursor first; !input.cursor().punct_here(':', first) && next_punct(input) != ':') break;
    if (sep_ahead(input, &sep, &here) != SepAhead::Segment) break;
    if (here == TokenCursor()) {
      QZ_TRY(read, PathSep::parse(input));
      sep = read;
    } else {
      input.advance_to(here);
    }
    path.segments.push_separator(sep, input.arena());
    QZ_CHECK(parse_segment_into(input, path.segments.push_new(), style));
  }
  return {};
}

SyntaxResult<void> parse_path_into(ParseInput& input, SyntaxPath& path, PathStyle style) {
  // No leading `::` before an identifier, the usual start.
  if (const TokenTree* t = input.cursor().current(); !t || !t->is_ident())
    path.leading_colon = PathSep::parse_optional(input);
  QZ_CHECK(parse_segment_into(input, path.segments.push_new(), style));
  return parse_path_rest(input, path, style);
}

SyntaxResult<SyntaxPath> parse_path(ParseInput& input, PathStyle style) {
  SyntaxPath path;
  QZ_CHECK(parse_path_into(input, path, style));
  return path;
}

SyntaxResult<std::pair<QSelf, SyntaxPath>> parse_qpath(ParseInput& input, PathStyle style) {
  QZ_TRY(lt, Lt::parse(input));
  QZ_TRY(ty, SyntaxType::parse(input));
  QSelf qself{lt, Box<SyntaxType>(input.arena(), std::move(ty)), 0, nullopt, Gt()};
  SyntaxPath path;
  if (auto as_kw = input.parse_optional_keyword("as")) {
    qself.as_kw = std::move(*as_kw);
    QZ_TRY(trait, parse_path(input, PathStyle::Type));
    path = std::move(trait);
    qself.position = path.segments.size();
  }
  QZ_TRY(gt, Gt::parse(input));
  qself.gt = gt;
  QZ_TRY(sep, PathSep::parse(input));
  if (qself.position > 0)
    path.segments.push_separator(sep, input.arena());
  else
    path.leading_colon = sep;
  QZ_CHECK(parse_segment_into(input, path.segments.push_new(), style));
  QZ_CHECK(parse_path_rest(input, path, style));
  return std::pair<QSelf, SyntaxPath>(std::move(qself), std::move(path));
}

void print_qpath(TokenStream& out, const Optional<QSelf>& qself, const SyntaxPath& path) {
  if (!qself) {
    path.to_tokens(out);
    return;
  }
  qself->lt.to_tokens(out);
  qself->ty->to_tokens(out);
  const auto& segs = path.segments;
  std::size_t pos = qself->position < segs.size() ? qself->position : segs.size();
  if (pos > 0) {
    if (qself->as_kw)
      out.push(*qself->as_kw);
    else
      out.push(Ident("as"));
    if (path.leading_colon) path.leading_colon->to_tokens(out);
    for (std::size_t i = 0; i < pos; ++i) {
      segs[i].to_tokens(out);
      if (i + 1 < pos) {
        if (auto* sep = segs.separator_after(i)) sep->to_tokens(out);
      }
    }
    qself->gt.to_tokens(out);
    if (auto* sep = segs.separator_after(pos - 1))
      sep->to_tokens(out);
    else
      PathSep().to_tokens(out);
  } else {
    qself->gt.to_tokens(out);
    if (path.leading_colon)
      path.leading_colon->to_tokens(out);
    else
      PathSep().to_tokens(out);
  }
  for (std::size_t i = pos; i < segs.size(); ++i) {
    segs[i].to_tokens(out);
    if (auto* sep = segs.separator_after(i)) sep->to_tokens(out);
  }
}

}  // namespace detail

SyntaxResult<PathSegment> PathSegment::parse(ParseInput& input) {
  return detail::parse_segment(input, PathStyle::Angle);
}

SyntaxResult<SyntaxPath> SyntaxPath::parse(ParseInput& input) {
  return detail::parse_path(input, PathStyle::Angle);
}

SyntaxResult<SyntaxPath> SyntaxPath::parse_expr_style(ParseInput& input) {
  return detail::parse_path(input, PathStyle::Expr);
}

SyntaxResult<SyntaxPath> SyntaxPath::parse_without_fn_args(ParseInput& input) {
  return detail::parse_path(input, PathStyle::Angle);
}

SyntaxResult<SyntaxPath> SyntaxPath::parse_mod_style(ParseInput& input) {
  return detail::parse_path(input, PathStyle::Mod);
}

SyntaxResult<void> detail::parse_meta_path_into(ParseInput& input, SyntaxPath& path) {
  TokenCursor rest;
  if (const Ident* id = input.cursor().ident_here(rest)) {
    // The usual attribute name: one identifier, read at one look.
    path.segments.push_new().ident = *id;
    input.advance_to(rest);
  } else {
    path.leading_colon = PathSep::parse_optional(input);
    if (!input.peek(Peek::any_ident())) return input.error("expected identifier");
    QZ_TRY(first, input.parse_any_ident());
    path.segments.push_new().ident = std::move(first);
  }
  while (next_punct(input) == ':' && input.peek_punct("::")) {
    QZ_TRY(sep, PathSep::parse(input));
    path.segments.push_separator(sep, input.arena());
    QZ_TRY(id, input.parse_any_ident());
    path.segments.push_new().ident = std::move(id);
  }
  return {};
}

SyntaxResult<SyntaxPath> SyntaxPath::parse_meta_style(ParseInput& input) {
  SyntaxPath path;
  QZ_CHECK(detail::parse_meta_path_into(input, path));
  return path;
}

SyntaxResult<GenericArgument> GenericArgument::parse(ParseInput& input) {
  if (Lifetime::peek(input) && !input.peek_punct("+", 1)) {
    QZ_TRY(lt, Lifetime::parse(input));
    return GenericArgument(std::move(lt));
  }
  if (SyntaxLiteral::peek(input) || input.peek(Peek::group(Delimiter::Brace))) {
    QZ_TRY(value, SyntaxExpr::parse_const_arg(input));
    return GenericArgument(std::move(value));
  }
  QZ_TRY(ty, SyntaxType::parse(input));
  // `Item = T`, `N = 3` and `Item: Bound` start like a one-segment type.
  if (TypePath* tp = ty.get<TypePath>();
      tp && !tp->qself && !tp->path.leading_colon && tp->path.segments.size() == 1 &&
      !tp->path.segments[0].arguments.parenthesized() &&
      !(tp->path.segments[0].arguments.angle_bracketed() &&
        tp->path.segments[0].arguments.angle_bracketed()->colon2)) {
    PathSegment& seg = tp->path.segments[0];
    Optional<AngleBracketedArgs> generics;
    if (auto* a = seg.arguments.angle_bracketed()) generics = std::move(*a);
    if (detail::peek_lone_eq(input)) {
      QZ_TRY(eq, Eq::parse(input));
      if (SyntaxLiteral::peek(input) || input.peek(Peek::group(Delimiter::Brace))) {
        QZ_TRY(value, SyntaxExpr::parse_const_arg(input));
        return GenericArgument(AssocConst{std::move(seg.ident), std::move(generics), eq, std::move(value)});
      }
      QZ_TRY(value, SyntaxType::parse(input));
      return GenericArgument(AssocType{std::move(seg.ident), std::move(generics), eq, std::move(value)});
    }
    if (detail::peek_lone_colon(input)) {
      QZ_TRY(colon, Colon::parse(input));
      QZ_TRY(bounds, detail::parse_bounds_until(input, [](const ParseInput& in) noexcept {
               return in.peek_punct(",") || in.peek_punct(">");
             }));
      return GenericArgument(Constraint{std::move(seg.ident), std::move(generics), colon, std::move(bounds)});
    }
    if (generics) seg.arguments = PathArguments(input.arena(), std::move(*generics));
  }
  return GenericArgument(std::move(ty));
}

}  // namespace quenzel::lang
