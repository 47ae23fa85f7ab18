// The parse stream: cursors over a token stream, ParseInput, one-token
// lookahead, punctuation tokens and comma-separated lists.
//
// A parse runs over a TokenBuffer: one flat array built once per parse that
// points into the caller's tokens (nothing is copied). Cursors and inputs
// are two pointers and a span, so forks are free. Invisible (None-delimited)
// groups, as the compiler passes `$t:ty` or `$v:vis` from macro_rules, are
// looked through by the identifier, punctuation and literal reads, the way
// the compiler's own front end treats them.
#pragma once

#include <concepts>
#include <cstdint>
#include <utility>

#include "lang/optional.hpp"
#include "lang/panic.hpp"
#include "lang/string.hpp"
#include "lang/syntax/error.hpp"
#include "lang/tokens.hpp"
#include "lang/vec.hpp"

namespace quenzel::lang {

class ParseInput;
class TokenCursor;

namespace detail {
class DepthGuard;
// What an entry is, kept beside the tree so that the common checks of a
// parse read the entry alone.
enum class EntryKind : std::uint8_t { End, Ident, Punct, Literal, Group, NoneGroup };
struct Entry {
  const TokenTree* tree;  // null only for the end of the whole buffer
  std::uint32_t skip;     // 1 for a leaf; a group with its end entry; 0 for an end
  EntryKind kind;
  char ch;                // punctuation: the character
  bool joint;             // punctuation: joint to the next
  Span end_span;          // for an end entry: where "end of input" errors point
};
}  // namespace detail

template <class T>
struct CursorStep;

// A read-only position in a parse input. Each read gives the token and the
// position after it, or nothing; the cursor itself never moves.
class TokenCursor {
 public:
  TokenCursor() = default;

  bool eof() const { return ptr_ == scope_; }
  // The current token's span; at the end, the span of the closing delimiter
  // of the group being read (the call site for a whole stream).
  Span span() const noexcept;
  // The tree at the position (an invisible group as a whole), or null at the end.
  const TokenTree* current() const { return eof() ? nullptr : ptr_->tree; }

  CursorStep<Ident> ident() const noexcept;           // any identifier, keywords included (inline below)
  CursorStep<Punct> punct() const noexcept;           // one punctuation character
  CursorStep<Literal> literal() const noexcept;       // one literal token
  CursorStep<TokenTree> token_tree() const noexcept;  // one whole tree, a group with its contents
  CursorStep<Group> group(Delimiter delimiter) const noexcept;
  CursorStep<Group> any_group() const noexcept;  // a visible group of any delimiter
  // `'` joined to an identifier.
  struct LifetimeStep;
  LifetimeStep lifetime() const noexcept;

  // Past one token tree; a lifetime counts as one. At the end: unchanged.
  TokenCursor skip() const noexcept;
  // Past any invisible groups at the position, into their contents.
  TokenCursor ignore_none() const noexcept;
  // `chars` as one run of joint punctuation (the last of any spacing): the
  // span of each and the last one's spacing, and the position past them.
  bool punct_run(Str chars, Span* spans, Spacing& spacing, TokenCursor& rest) const noexcept;
  // `ch` right at the position, not inside an invisible group: the common
  // one-character separators, answered inline. Null otherwise, and `rest`
  // untouched; `punct_run` then decides.
  const Punct* punct_here(char ch, TokenCursor& rest) const noexcept {
    if (eof() || ptr_->kind != detail::EntryKind::Punct || ptr_->ch != ch) return nullptr;
    const Punct* punct = ptr_->tree->punct();
    const detail::Entry* p = ptr_ + 1;
    while (p != scope_ && p->skip == 0) ++p;  // the end of an invisible group that was entered
    rest = at_inline(p);  // last: `rest` may be this cursor
    return punct;
  }
  // An identifier right at the position, not inside an invisible group,
  // answered inline as `punct_here` is; `ident` decides otherwise.
  const Ident* ident_here(TokenCursor& rest) const noexcept {
    if (eof() || ptr_->kind != detail::EntryKind::Ident) return nullptr;
    const Ident* ident = ptr_->tree->variant().at<1>();
    const detail::Entry* p = ptr_ + 1;
    while (p != scope_ && p->skip == 0) ++p;  // the end of an invisible group that was entered
    rest = at_inline(p);
    return ident;
  }
  // The token right at the position: its character if it is punctuation
  // (and whether it is joint), 0 for another token, and -1 where the full
  // look is needed (the end, an invisible group).
  int punct_char_here(bool& joint) const noexcept {
    if (!plain_here()) return -1;
    joint = ptr_->joint;
    return ptr_->kind == detail::EntryKind::Punct ? static_cast<unsigned char>(ptr_->ch) : 0;
  }
  // The tree at the position when no invisible group is to be looked
  // through there; null at the end and where `ignore_none` decides.
  const TokenTree* current_plain() const noexcept { return plain_here() ? ptr_->tree : nullptr; }
  // The `ch` tokens among the trees from here to the end, outside groups.
  std::size_t count_punct(char ch) const noexcept;
  // Copies of the trees from here up to `end`, a later position of the
  // same input (invisible groups that `end` lies inside are opened).
  TokenStream tokens_until(const TokenCursor& end) const;

  friend bool operator==(const TokenCursor& a, const TokenCursor& b) { return a.ptr_ == b.ptr_; }

 private:
  friend class ParseInput;
  friend class TokenBuffer;
  friend class Peek;
  TokenCursor(const detail::Entry* ptr, const detail::Entry* scope) noexcept;
  // A token at the position with no invisible group to look through there.
  bool plain_here() const noexcept {
    return !eof() && ptr_->kind != detail::EntryKind::NoneGroup && ptr_->kind != detail::EntryKind::End;
  }
  TokenCursor at(const detail::Entry* ptr) const { return TokenCursor(ptr, scope_); }
  // A position known to be no entered group's end.
  TokenCursor at_inline(const detail::Entry* ptr) const {
    TokenCursor c;
    c.ptr_ = ptr;
    c.scope_ = scope_;
    return c;
  }

  CursorStep<Ident> ident_through() const noexcept;

  const detail::Entry* ptr_ = nullptr;
  const detail::Entry* scope_ = nullptr;  // the end entry of the group being read
};

template <class T>
struct CursorStep {
  const T* token = nullptr;
  TokenCursor rest;
  explicit operator bool() const { return token != nullptr; }
};

// An identifier right at the position, nearly every one, is read inline.
inline CursorStep<Ident> TokenCursor::ident() const noexcept {
  CursorStep<Ident> step;
  if ((step.token = ident_here(step.rest))) return step;
  return ident_through();
}

struct TokenCursor::LifetimeStep {
  const Punct* apostrophe = nullptr;
  const Ident* ident = nullptr;
  TokenCursor rest;
  explicit operator bool() const { return apostrophe != nullptr; }
};

// What a lookahead looks for, with the name its error gives it. It keeps a
// view of its text, so the text must outlive it (a literal, in practice):
// Lookahead1 holds the peeks it tried until its error is made.
class Peek {
 public:
  enum class Kind : std::uint8_t {
    Punct,     // an operator of one to three characters, earlier ones joint
    Keyword,   // an identifier with exactly this text (keywords and custom words)
    Ident,     // an identifier that is not a keyword
    AnyIdent,  // any identifier
    Lifetime,
    Literal,
    StrLit,
    Group,
  };

  constexpr Peek() : Peek(Kind::Literal, {}) {}

  static constexpr Peek punct(Str op) { return Peek(Kind::Punct, op); }
  static constexpr Peek keyword(Str word) { return Peek(Kind::Keyword, word); }
  static constexpr Peek ident() { return Peek(Kind::Ident, {}); }
  static constexpr Peek any_ident() { return Peek(Kind::AnyIdent, {}); }
  static constexpr Peek lifetime() { return Peek(Kind::Lifetime, {}); }
  static constexpr Peek literal() { return Peek(Kind::Literal, {}); }
  static constexpr Peek string_literal() { return Peek(Kind::StrLit, {}); }
  static constexpr Peek group(Delimiter d) { return Peek(Kind::Group, {}, d); }

  bool matches(TokenCursor at) const noexcept;
  // "`,`", "`where`", "identifier", "lifetime", "string literal", "parentheses", ...
  String describe() const;

 private:
  bool matches_through(TokenCursor at) const noexcept;
  constexpr Peek(Kind kind, Str text, Delimiter d = Delimiter::None)
      : text_(text), kind_(kind), delimiter_(d) {}
  Str text_;
  Kind kind_;
  Delimiter delimiter_;
};

namespace detail {
bool is_keyword_word(Str text) noexcept;
}
// Whether `text` is a keyword of the language (strict or reserved), which a
// plain identifier read refuses. `_` counts as one. Every other keyword is
// two to eight bytes and starts with a small letter or is `Self`, which
// answers most identifiers (`T`, `String`) inline.
inline bool is_keyword(Str text) noexcept {
  const std::size_t n = text.size();
  if (n - 2 > 6) return n == 1 && text[0] == '_';
  const char c = text[0];
  return (c >= 'a' || c == 'S') && detail::is_keyword_word(text);
}

struct Delimited;
class Lookahead1;

// Anything that reads itself from a ParseInput.
template <class T>
concept Parseable = requires(ParseInput& input) {
  { T::parse(input) } -> std::same_as<SyntaxResult<T>>;
};

// The stream a parse function reads from: a range of tokens (a whole stream
// or one group's contents) and the span that "end of input" errors point at.
class ParseInput {
 public:
  bool is_empty() const { return cursor_.eof(); }
  // The n-th token from here (0 = next) is what `peek` looks for.
  bool peek(const Peek& peek, std::size_t n = 0) const noexcept {
    return n == 0 ? peek.matches(cursor_) : peek_ahead(peek, n);
  }
  bool peek_punct(Str op, std::size_t n = 0) const noexcept { return peek(Peek::punct(op), n); }
  bool peek_keyword(Str word, std::size_t n = 0) const noexcept {
    return peek(Peek::keyword(word), n);
  }
  Lookahead1 lookahead1() const;

  TokenCursor cursor() const { return cursor_; }
  Span span() const { return cursor_.span(); }
  Span end_span() const { return cursor_.scope_->end_span; }

  // An error at the current token; at the end of the input the message is
  // prefixed "unexpected end of input, " and points at `end_span()`.
  SyntaxError error(Str message) const;
  // "unexpected token" at the first token left, unless the input is used up.
  SyntaxResult<void> expect_end() const;

  // A lookahead copy, and moving this input to where a copy stopped.
  ParseInput fork() const { return *this; }
  void advance_to(const ParseInput& fork) { cursor_ = fork.cursor_; }
  void advance_to(const TokenCursor& cursor) { cursor_ = cursor; }
  // Reads `ch` if it stands right here (see TokenCursor::punct_here).
  bool take_punct_here(char ch, Span& span, Spacing& spacing) noexcept {
    const Punct* p = cursor_.punct_here(ch, cursor_);
    if (!p) return false;
    span = p->span();
    spacing = p->spacing();
    return true;
  }

  template <Parseable T>
  SyntaxResult<T> parse() {
    return T::parse(*this);
  }
  template <class F>
  auto call(F&& parser) -> decltype(parser(std::declval<ParseInput&>())) {
    return parser(*this);
  }

  // Token reads. Identifier reads: `parse_ident` refuses keywords
  // ("expected identifier", "expected identifier, found keyword `fn`");
  // `parse_any_ident` takes any ("expected ident").
  SyntaxResult<Ident> parse_ident();
  SyntaxResult<Ident> parse_any_ident();
  SyntaxResult<Ident> parse_keyword(Str word);  // "expected `word`"
  Optional<Ident> parse_optional_keyword(Str word) noexcept;
  SyntaxResult<Literal> parse_literal();          // "expected literal"
  SyntaxResult<TokenTree> parse_token_tree();     // one whole tree
  // A group and a nested input over its contents, whose end span is the
  // group's closing delimiter. "expected parentheses", "expected square
  // brackets", "expected curly braces", "expected invisible group".
  SyntaxResult<Delimited> parse_group(Delimiter delimiter);
  SyntaxResult<Delimited> parse_any_group();  // any visible delimiter: "expected delimiter"
  SyntaxResult<Delimited> parenthesized();
  SyntaxResult<Delimited> bracketed();
  SyntaxResult<Delimited> braced();

  // Where the nodes read from this input (and the groups within it) keep
  // their lists and boxes: the arena of the item being read, which must
  // outlive them; null, the heap, for every other parse.
  Arena* arena() const { return arena_; }
  void use_arena(Arena* arena) { arena_ = arena; }

 private:
  friend class TokenBuffer;
  friend class detail::DepthGuard;
  explicit ParseInput(TokenCursor cursor, unsigned depth = 0, Arena* arena = nullptr)
      : cursor_(cursor), arena_(arena), depth_(depth) {}
  Delimited delimited_at(const detail::Entry* group_entry) noexcept;
  bool peek_ahead(const Peek& peek, std::size_t n) const noexcept;
  TokenCursor cursor_;
  Arena* arena_ = nullptr;
  unsigned depth_ = 0;  // nesting of the parse so far, bounded against hostile input
};

namespace detail {
// Bounds the recursion of a parse: nodes nested deeper than kMaxDepth are
// refused with an error instead of exhausting the stack.
class DepthGuard {
 public:
  static constexpr unsigned kMaxDepth = 200;
  explicit DepthGuard(ParseInput& input) : input_(input), ok_(input.depth_ < kMaxDepth) {
    if (ok_) ++input_.depth_;
  }
  ~DepthGuard() {
    if (ok_) --input_.depth_;
  }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  explicit operator bool() const { return ok_; }
  SyntaxError error() const { return input_.error("nesting too deep"); }

 private:
  ParseInput& input_;
  bool ok_;
};
}  // namespace detail

struct Delimited {
  const Group* group = nullptr;
  ParseInput content;
};

// Collects what a one-token lookahead was tested for, so that its error
// names every alternative: "expected X", "expected X or Y",
// "expected one of: X, Y, Z" (end-of-input form at the end).
class Lookahead1 {
 public:
  explicit Lookahead1(const ParseInput& input) : input_(input) {}
  // Copy the peeks tried so far only: most lookaheads are made, tested
  // a few times and dropped, and the rest of the room is never read.
  Lookahead1(const Lookahead1& other) noexcept;
  Lookahead1& operator=(const Lookahead1& other) noexcept;
  bool peek(const Peek& peek) noexcept;
  bool peek_punct(Str op) noexcept { return peek(Peek::punct(op)); }
  bool peek_keyword(Str word) noexcept { return peek(Peek::keyword(word)); }
  SyntaxError error() const;

 private:
  static constexpr std::size_t kMax = 24;
  // Left unset until a peek is kept there.
  union Tried {
    Tried() {}
    Peek peek;
  };
  ParseInput input_;
  std::size_t count_ = 0;
  Tried tried_[kMax];
};

inline Lookahead1 ParseInput::lookahead1() const { return Lookahead1(*this); }

// Inline for a plain token at the position, nearly every peek: the peek is
// mostly a constant, so each test folds to a compare or two. Invisible
// groups and ends take the full path, and so do the tokens that may start a
// lifetime, a string literal or an operator of several characters.
[[gnu::always_inline]] inline bool Peek::matches(TokenCursor at) const noexcept {
  const detail::Entry* e = at.ptr_;
  if (e == at.scope_) return false;
  using detail::EntryKind;
  if (e->kind == EntryKind::NoneGroup || e->kind == EntryKind::End) return matches_through(at);
  switch (kind_) {
    case Kind::Punct:
      if (e->kind != EntryKind::Punct || e->ch != text_[0]) return false;
      return text_.size() == 1 || (e->joint && matches_through(at));
    case Kind::Keyword:
      return e->kind == EntryKind::Ident && e->tree->variant().at<1>()->text() == text_;
    case Kind::Ident:
      return e->kind == EntryKind::Ident && !is_keyword(e->tree->variant().at<1>()->text());
    case Kind::AnyIdent:
      return e->kind == EntryKind::Ident;
    case Kind::Literal:
      return e->kind == EntryKind::Literal;
    case Kind::Group:  // a visible group here; an invisible one took the full path above
      return e->kind == EntryKind::Group && e->tree->variant().at<0>()->delimiter() == delimiter_;
    case Kind::Lifetime:
      return e->kind == EntryKind::Punct && e->ch == '\'' && matches_through(at);
    case Kind::StrLit:
      return e->kind == EntryKind::Literal && matches_through(at);
  }
  return false;
}

// The flat array a parse runs over; it points into `tokens`, which must
// outlive it and every input made from it.
class TokenBuffer {
 public:
  explicit TokenBuffer(const TokenStream& tokens, Span end_span = Span::call_site());
  TokenBuffer(const TokenBuffer&) = delete;
  TokenBuffer& operator=(const TokenBuffer&) = delete;

  ParseInput input() const;

 private:
  // Room for the entries of most derive inputs without a heap block.
  static constexpr std::size_t kInline = 128;
  void add(const TokenStream& tokens);
  detail::Entry& next_entry();
  void grow();
  detail::Entry* data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = kInline;
  Vec<detail::Entry> heap_;  // once the inline room is used up
  alignas(detail::Entry) unsigned char inline_[kInline * sizeof(detail::Entry)];
};

// Runs `parser` over the whole of `tokens`; tokens it leaves are refused with
// "unexpected token" at the first of them. `end_span` is where running out
// of tokens points (the closing delimiter the tokens came from, else the
// call site).
template <class F>
auto parse_with(const TokenStream& tokens, F&& parser, Span end_span = Span::call_site())
    -> decltype(parser(std::declval<ParseInput&>())) {
  TokenBuffer buffer(tokens, end_span);
  ParseInput input = buffer.input();
  auto result = parser(input);
  if (result) {
    if (auto end = input.expect_end(); !end) return std::move(end).error();
  }
  return result;
}

template <Parseable T>
SyntaxResult<T> parse_complete(const TokenStream& tokens, Span end_span = Span::call_site()) {
  return parse_with(tokens, [](ParseInput& input) { return T::parse(input); }, end_span);
}

[[noreturn]] void panic_template(const TokenStream& tokens, const SyntaxError& error);

// Reads tokens the library wrote itself as one node; if they do not form
// it, that is a bug in the library and the call ends in a panic.
template <Parseable T>
T parse_template(const TokenStream& tokens) {
  auto result = parse_complete<T>(tokens);
  if (!result) panic_template(tokens, result.error());
  return std::move(result).value();
}

// A fixed punctuation token as read: `,` `:` `::` `->` `...`, each character
// with its span; the last one keeps its spacing. Made by generated code it
// carries the call-site span. Always equal to another of its kind.
namespace detail {
// What every Tok kind does, written once rather than once per kind.
void push_punct(TokenStream& out, Str chars, const Span* spans, Spacing spacing);
// Reads `chars` as one run of joint punctuation; false, the input untouched,
// when it is not next.
bool read_punct(ParseInput& input, Str chars, Span* spans, Spacing& spacing) noexcept;
SyntaxError expected_punct(const ParseInput& input, Str chars);
// The `ch` tokens among the trees left in `input`, outside groups.
std::size_t count_punct(const ParseInput& input, char ch) noexcept;
}  // namespace detail

template <char... Cs>
struct Tok {
  static constexpr std::size_t size = sizeof...(Cs);
  static constexpr char chars[size] = {Cs...};
  static constexpr Str text() { return Str(chars, size); }

  Span spans[size]{};
  Spacing spacing = Spacing::Alone;

  Tok() = default;
  explicit Tok(Span span) {
    for (Span& s : spans) s = span;
  }

  Span span() const { return spans[0].join(spans[size - 1]); }

  // One or two characters, nearly every separator, are pushed inline.
  void to_tokens(TokenStream& out) const {
    if constexpr (size == 1) {
      out.push(Punct(chars[0], spacing, spans[0]));
    } else if constexpr (size == 2) {
      out.push(Punct(chars[0], Spacing::Joint, spans[0]));
      out.push(Punct(chars[1], spacing, spans[1]));
    } else {
      detail::push_punct(out, text(), spans, spacing);
    }
  }
  static bool peek(const ParseInput& input, std::size_t n = 0) noexcept {
    return input.peek_punct(text(), n);
  }
  // "expected `,`"
  static SyntaxResult<Tok> parse(ParseInput& input) {
    Tok tok;
    if (!read(input, tok)) return detail::expected_punct(input, text());
    return tok;
  }
  static Optional<Tok> parse_optional(ParseInput& input) noexcept {
    Tok tok;
    if (!read(input, tok)) return nullopt;
    return tok;
  }
  friend bool operator==(const Tok&, const Tok&) { return true; }

 private:
  static bool read(ParseInput& input, Tok& tok) noexcept {
    if constexpr (size == 1) {
      if (input.take_punct_here(chars[0], tok.spans[0], tok.spacing)) return true;
    }
    return detail::read_punct(input, text(), tok.spans, tok.spacing);
  }
};

using Comma = Tok<','>;
using Colon = Tok<':'>;
using Semi = Tok<';'>;
using Eq = Tok<'='>;
using Plus = Tok<'+'>;
using Minus = Tok<'-'>;
using Star = Tok<'*'>;
using And = Tok<'&'>;
using Bang = Tok<'!'>;
using Question = Tok<'?'>;
using Tilde = Tok<'~'>;
using Pound = Tok<'#'>;
using Lt = Tok<'<'>;
using Gt = Tok<'>'>;
using PathSep = Tok<':', ':'>;
using RArrow = Tok<'-', '>'>;
using DotDotDot = Tok<'.', '.', '.'>;

// Nodes separated by punctuation (commas unless said otherwise), keeping
// the separators and whether a trailing one is present.
template <class T, class P = Comma>
class SeparatedList {
 public:
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const T& operator[](std::size_t i) const { return items_[i]; }
  T& operator[](std::size_t i) { return items_[i]; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  const T& front() const { return items_.front(); }
  const T& back() const { return items_.back(); }
  T& back() { return items_.back(); }
  const Vec<T>& items() const { return items_; }
  const Vec<P>& separators() const { return seps_; }
  bool has_trailing() const { return !items_.empty() && seps_.size() == items_.size(); }
  // The separator after item i, if any.
  const P* separator_after(std::size_t i) const { return i < seps_.size() ? &seps_[i] : nullptr; }

  // Appends an item, first adding a call-site separator when the last item
  // has none.
  void push(T value) {
    if (!items_.empty() && !has_trailing()) seps_.push_back(P{});
    items_.push_back(std::move(value));
  }
  // Low-level building, as a parse reads: item, separator, item, ...
  // Moved in only: a parse hands over what it read.
  void push_value(T&& value) { items_.push_back(std::move(value)); }
  // A new item that the parse then fills in place: a big node is not moved.
  T& push_new() { return items_.emplace_back(); }
  // The same two, growing the list in `arena` when there is one.
  T& push_new_in(Arena* arena) {
    if (items_.size() == items_.capacity()) make_room_in(arena);
    return items_.emplace_back();
  }
  void push_value_in(Arena* arena, T&& value) {
    if (items_.size() == items_.capacity()) make_room_in(arena);
    items_.push_back(std::move(value));
  }
  void reserve(std::size_t items) { items_.reserve(items); }
  // Room for `items` and as many separators, from `arena` when there is one.
  void reserve_in(Arena* arena, std::size_t items) {
    items_.reserve_in(arena, items);
    seps_.reserve_in(arena, items);
  }
  // Room for one more item when there is an arena, twice the old; the
  // separators get as much, so that pushing one never regrows. Out of line:
  // a full list is the rare case.
  [[gnu::noinline]] void make_room_in(Arena* arena) {
    if (arena) reserve_in(arena, items_.empty() ? 2 : 2 * items_.size());
  }
  void push_separator(P sep) { seps_.push_back(std::move(sep)); }
  void pop_trailing() {
    if (has_trailing()) seps_.pop_back();
  }
  void clear() {
    items_.clear();
    seps_.clear();
  }

  void to_tokens(TokenStream& out) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
      items_[i].to_tokens(out);
      if (i < seps_.size()) seps_[i].to_tokens(out);
    }
  }

  // Items and separators up to the end of the input, a trailing separator
  // allowed; "expected `,`" when an item is followed by anything else.
  // `parse_one` gives an item, or reads one into a new item in place,
  // `SyntaxResult<void>(ParseInput&, T&)`: a big node is then not moved.
  template <class F>
  static SyntaxResult<SeparatedList> parse_terminated_with(ParseInput& input, F&& parse_one) {
    SeparatedList list;
    if (auto read = parse_terminated_into(input, list, parse_one); !read) return std::move(read).error();
    return list;
  }
  // The same, into an empty list in place.
  template <class F>
  static SyntaxResult<void> parse_terminated_into(ParseInput& input, SeparatedList& list, F&& parse_one) {
    if (input.is_empty()) return {};
    // Room for every item at once: the items are moved as they are read,
    // and regrowing would move each of them again.
    const std::size_t seps = detail::count_punct(input, P::text()[0]);
    list.items_.reserve_in(input.arena(), seps + 1);
    list.seps_.reserve_in(input.arena(), seps);
    while (!input.is_empty()) {
      if constexpr (std::is_invocable_v<F&, ParseInput&, T&>) {
        SyntaxResult<void> read = parse_one(input, list.items_.emplace_back());
        if (!read) return std::move(read).error();
      } else {
        SyntaxResult<T> item = parse_one(input);
        if (!item) return std::move(item).error();
        list.items_.push_back(std::move(*item));
      }
      if (input.is_empty()) break;
      auto sep = P::parse(input);
      if (!sep) return std::move(sep).error();
      list.seps_.push_back(std::move(*sep));
    }
    return {};
  }
  // Unconstrained: clang 14 keeps the first answer for a concept, and T may
  // still be incomplete where this list is first named.
  static SyntaxResult<SeparatedList> parse_terminated(ParseInput& input) {
    return parse_terminated_with(input, [](ParseInput& in) { return T::parse(in); });
  }

  bool operator==(const SeparatedList&) const = default;

 private:
  Vec<T> items_;
  Vec<P> seps_;
};

}  // namespace quenzel::lang
