#include "lang/syntax/parse.hpp"

#include <cstddef>

namespace quenzel::lang {

using detail::Entry;
using detail::EntryKind;

// ---------------------------------------------------------------- TokenBuffer

TokenBuffer::TokenBuffer(const TokenStream& tokens, Span end_span)
    : data_(reinterpret_cast<Entry*>(inline_)) {
  // Entries point at the trees in `tokens` instead of copying them, so the trees must outlive the
  // buffer. The final End entry bounds the top-level cursor and carries the span reported at the
  // end of input.
  add(tokens);
  next_entry() = Entry{nullptr, 0, EntryKind::End, 0, false, end_span};
}

void TokenBuffer::grow() {
  Vec<Entry> bigger(capacity_ * 2);
  __builtin_memcpy(static_cast<void*>(bigger.data()), data_, size_ * sizeof(Entry));
  heap_.swap(bigger);
  data_ = heap_.data();
  capacity_ = heap_.size();
}

// The reference is good only until the next call, which may grow the buffer and move the entries.
inline Entry& TokenBuffer::next_entry() {
  if (size_ == capacity_) grow();
  return data_[size_++];
}

namespace {
// The entry's words after its tree, as one store: skip, kind, character
// and spacing, in their order in the struct.
static_assert(offsetof(Entry, kind) == offsetof(Entry, skip) + 4 && offsetof(Entry, ch) == offsetof(Entry, kind) + 1 &&
              offsetof(Entry, joint) == offsetof(Entry, ch) + 1 && sizeof(Entry) >= offsetof(Entry, skip) + 8);
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the entry's word is written little-endian");
constexpr std::uint64_t leaf_word(EntryKind kind) { return 1 | std::uint64_t(kind) << 32; }
constexpr std::uint64_t kLeafWord[4] = {0, leaf_word(EntryKind::Ident), leaf_word(EntryKind::Punct),
                                        leaf_word(EntryKind::Literal)};
inline std::uint64_t leaf_punct_bits(const Punct& p) {
  return std::uint64_t(static_cast<unsigned char>(p.ch())) << 40 | std::uint64_t(p.is_joint()) << 48;
}
}  // namespace

// One pass, iterative, so that a deeply nested stream cannot exhaust the
// stack here.
void TokenBuffer::add(const TokenStream& tokens) {
  struct Frame {
    const TokenTree* it;
    const TokenTree* end;
    const TokenTree* group;  // the group whose contents these are; null at the top
    std::size_t start;       // its entry
  };
  Frame local[32];  // deeper nesting is rare
  Vec<Frame> heap;
  Frame* stack = local;
  std::size_t depth = 0, room = 32;

  const TokenTree* base = tokens.trees().data();
  stack[depth++] = Frame{base, base + tokens.size(), nullptr, 0};
  while (depth > 0) {
    Frame& f = stack[depth - 1];
    // The leaves of one stream in a tight loop; a group opens a frame.
    const TokenTree* it = f.it;
    const TokenTree* const end = f.end;
    const Group* group = nullptr;
    const TokenTree* group_tree = nullptr;
    // Room for the rest of this stream's trees and its end at once, so
    // that no entry of this stream is written with a check of its own.
    while (capacity_ - size_ <= static_cast<std::size_t>(end - it)) grow();
    Entry* out = data_ + size_;
    while (it != end) {
      const TokenTree* tree = it++;
      const TokenTree::Variant& v = tree->variant();
      const std::size_t index = v.index();
      if (index == 0) {
        group = v.at<0>();
        group_tree = tree;
        break;
      }
      // A leaf's entry is its tree and one word; its end span is never read.
      std::uint64_t word = kLeafWord[index];
      if (const Punct* p = v.at<2>()) word |= leaf_punct_bits(*p);
      out->tree = tree;
      __builtin_memcpy(&out->skip, &word, sizeof word);
      ++out;
    }
    size_ = static_cast<std::size_t>(out - data_);
    f.it = it;
    if (group) {
      const std::size_t start = size_;
      // Its skip is set at its end; no end span is read from it.
      const std::uint64_t word = std::uint64_t(group->delimiter() == Delimiter::None ? EntryKind::NoneGroup
                                                                                      : EntryKind::Group) << 32;
      out->tree = group_tree;
      __builtin_memcpy(&out->skip, &word, sizeof word);
      ++size_;
      if (depth == room) {
        Vec<Frame> bigger(room * 2);
        for (std::size_t i = 0; i < depth; ++i) bigger[i] = stack[i];
        heap.swap(bigger);
        stack = heap.data();
        room = heap.size();
      }
      const TokenTree* inner = group->stream().trees().data();
      stack[depth++] = Frame{inner, inner + group->stream().size(), group_tree, start};
      continue;
    }
    if (f.group) {
      data_[size_++] = Entry{f.group, 0, EntryKind::End, 0, false, f.group->group()->span_close()};
      data_[f.start].skip = static_cast<std::uint32_t>(size_ - f.start);
    }
    --depth;
  }
}

ParseInput TokenBuffer::input() const {
  // The last entry is the final End, which serves as the scope.
  return ParseInput(TokenCursor(data_, data_ + size_ - 1));
}

// ---------------------------------------------------------------- TokenCursor

TokenCursor::TokenCursor(const Entry* ptr, const Entry* scope) noexcept : ptr_(ptr), scope_(scope) {
  // The end of an invisible group that was entered is stepped over.
  while (ptr_ != scope_ && ptr_->skip == 0) ++ptr_;
}

Span TokenCursor::span() const noexcept {
  // For a group's contents this is the span of the closing delimiter, for the whole buffer the end
  // span it was built with.
  if (eof()) return scope_->end_span;
  return ptr_->tree->span();
}

namespace {
// Past invisible group openings and the ends of entered ones.
inline const Entry* see_through(const Entry* p, const Entry* scope) noexcept {
  while (p != scope && (p->kind == EntryKind::NoneGroup || p->kind == EntryKind::End)) ++p;
  return p;
}
}  // namespace

TokenCursor TokenCursor::ignore_none() const noexcept {
  TokenCursor c = *this;
  c.ptr_ = see_through(ptr_, scope_);
  return c;
}

CursorStep<Ident> TokenCursor::ident_through() const noexcept {
  const Entry* p = see_through(ptr_, scope_);
  if (p == scope_ || p->kind != EntryKind::Ident) return {};
  return {p->tree->variant().at<1>(), at(p + 1)};
}

CursorStep<Punct> TokenCursor::punct() const noexcept {
  const Entry* p = see_through(ptr_, scope_);
  if (p == scope_ || p->kind != EntryKind::Punct) return {};
  return {p->tree->variant().at<2>(), at(p + 1)};
}

CursorStep<Literal> TokenCursor::literal() const noexcept {
  const Entry* p = see_through(ptr_, scope_);
  if (p == scope_ || p->kind != EntryKind::Literal) return {};
  return {p->tree->variant().at<3>(), at(p + 1)};
}

CursorStep<TokenTree> TokenCursor::token_tree() const noexcept {
  if (eof()) return {};
  // Does not look through invisible groups: one at the cursor is returned whole, as a single tree.
  return {ptr_->tree, at(ptr_ + ptr_->skip)};
}

CursorStep<Group> TokenCursor::group(Delimiter delimiter) const noexcept {
  // When an invisible group is wanted the cursor must be right at it, since see_through would walk
  // into the very group being sought.
  const Entry* p = delimiter == Delimiter::None ? ptr_ : see_through(ptr_, scope_);
  if (p == scope_ || (p->kind != EntryKind::Group && p->kind != EntryKind::NoneGroup)) return {};
  const Group* g = p->tree->variant().at<0>();
  if (g->delimiter() != delimiter) return {};
  return {g, at(p + p->skip)};
}

CursorStep<Group> TokenCursor::any_group() const noexcept {
  const Entry* p = see_through(ptr_, scope_);
  // see_through has already gone past invisible groups, so the group found here has a visible
  // delimiter.
  if (p == scope_ || p->kind != EntryKind::Group) return {};
  return {p->tree->variant().at<0>(), at(p + p->skip)};
}

TokenCursor::LifetimeStep TokenCursor::lifetime() const noexcept {
  const Entry* p = see_through(ptr_, scope_);
  // The quote must be joint; one that stands apart from the next word is not a lifetime.
  if (p == scope_ || p->kind != EntryKind::Punct || p->ch != '\'' || !p->joint) return {};
  auto name = at(p + 1).ident();
  if (!name) return {};
  return {p->tree->variant().at<2>(), name.token, name.rest};
}

bool TokenCursor::punct_run(Str chars, Span* spans, Spacing& spacing, TokenCursor& rest) const noexcept {
  const Entry* e = ptr_;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    e = see_through(e, scope_);
    if (e == scope_ || e->kind != EntryKind::Punct || e->ch != chars[i]) return false;
    if (i + 1 < chars.size() && !e->joint) return false;
    const Punct* p = e->tree->variant().at<2>();
    spans[i] = p->span();
    spacing = p->spacing();
    ++e;
  }
  rest = at(e);
  return true;
}

std::size_t TokenCursor::count_punct(char ch) const noexcept {
  // A tree at a time, an invisible group as a whole.
  std::size_t n = 0;
  for (const Entry* e = ptr_; e != scope_;) {
    // The End of an invisible group that the cursor is inside; its `skip` of 0 would stall the
    // loop.
    if (e->skip == 0) {
      ++e;
      continue;
    }
    if (e->kind == EntryKind::Punct && e->ch == ch) ++n;
    // Jumps over group contents, so `a, (b, c), d` holds two commas.
    e += e->skip;
  }
  return n;
}

// `end` must be a later position in the same buffer, as the entries are compared by address.
TokenStream TokenCursor::tokens_until(const TokenCursor& end) const {
  TokenStream out;
  const Entry* p = ptr_;
  while (p < end.ptr_ && p != scope_) {
    if (p->skip == 0) {
      ++p;
      continue;
    }
    // A group that `end` lies inside cannot be pushed whole. For an invisible group around `a + b`
    // with `end` at the `+`, only `a` is pushed, without the group.
    if (p->skip > 1 && end.ptr_ < p + p->skip) {
      ++p;  // `end` is inside this (invisible) group
      continue;
    }
    out.push(*p->tree);
    p += p->skip;
  }
  return out;
}

TokenCursor TokenCursor::skip() const noexcept {
  if (eof()) return *this;
  // A lifetime is two tokens but counts as one step, so lookahead distances treat `'a` as a unit.
  if (auto lt = lifetime()) return lt.rest;
  return at(ptr_ + ptr_->skip);
}

// ---------------------------------------------------------------- Peek

namespace {
// No `async`, `await`, `dyn` or `try`: a crate on edition 2015 may name
// items and fields so and the compiler hands them over as identifiers,
// while on later editions it refuses them before a derive runs. `dyn` as
// a type is told apart by what follows it.
constexpr Str kKeywords[] = {
    "as",     "do",     "fn",     "if",      "in",      "box",      "for",      "let",      "mod",   "mut",
    "pub",    "ref",    "use",    "else",    "enum",    "impl",     "loop",     "move",     "priv",  "Self",
    "self",   "true",   "type",   "break",   "const",   "crate",    "false",    "final",    "macro", "match",
    "super",  "trait",  "where",  "while",   "yield",   "become",   "extern",   "return",   "static", "struct",
    "typeof", "unsafe", "unsized", "virtual", "abstract", "continue", "override"};

// This runs for nearly every identifier read, and most are no keyword: a
// hash of the length and the two bytes at each end picks the one keyword
// the text could be, so a miss costs a few instructions.
constexpr std::uint32_t keyword_slot(const char* p, std::size_t n) noexcept {
  const auto byte = [p](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(p[i])); };
  const std::uint32_t key = (byte(0) | byte(1) << 8 | byte(n - 2) << 16 | byte(n - 1) << 24) ^
                            static_cast<std::uint32_t>(n * 0x9E3779B1u);
  return (key * 0x8FE0BC69u) >> 25;  // 128 slots, one keyword at most in each
}

struct KeywordTable {
  unsigned char index[128] = {};  // 1 + the keyword's place in kKeywords, 0 for none
  bool collision = false;
};

constexpr KeywordTable make_keyword_table() {
  KeywordTable t;
  for (std::size_t i = 0; i < sizeof kKeywords / sizeof kKeywords[0]; ++i) {
    unsigned char& slot = t.index[keyword_slot(kKeywords[i].data(), kKeywords[i].size())];
    if (slot) t.collision = true;
    slot = static_cast<unsigned char>(i + 1);
  }
  return t;
}

constexpr KeywordTable kKeywordTable = make_keyword_table();
static_assert(!kKeywordTable.collision, "two keywords share a slot: choose another multiplier");

// What is_keyword tells inline before it looks here.
constexpr bool keywords_as_is_keyword_takes_them() {
  for (Str word : kKeywords)
    if (word.size() < 2 || word.size() > 8 || !(word[0] >= 'a' || word == Str("Self"))) return false;
  return true;
}
static_assert(keywords_as_is_keyword_takes_them(), "a keyword is_keyword would answer inline as none");
}  // namespace

// Two to eight bytes; is_keyword has looked at the length.
bool detail::is_keyword_word(Str t) noexcept {
  const std::size_t n = t.size();
  const char* p = t.data();
  const unsigned slot = kKeywordTable.index[keyword_slot(p, n)];
  if (slot == 0) return false;
  const Str word = kKeywords[slot - 1];
  if (word.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] != word[i]) return false;
  return true;
}

static bool is_string_literal_text(Str t) noexcept {
  if (t.empty()) return false;
  if (t[0] == '"') return true;
  return t[0] == 'r' && t.size() > 1 && (t[1] == '"' || t[1] == '#');
}

bool Peek::matches_through(TokenCursor at) const noexcept {
  // The entry itself (through invisible groups) answers every kind but a
  // lifetime and a group.
  const Entry* e = see_through(at.ptr_, at.scope_);
  const EntryKind kind = e == at.scope_ ? EntryKind::End : e->kind;
  switch (kind_) {
    case Kind::Punct:
      if (kind != EntryKind::Punct || e->ch != text_[0]) return false;
      for (std::size_t i = 1; i < text_.size(); ++i) {
        if (!e->joint) return false;
        e = see_through(e + 1, at.scope_);
        if (e == at.scope_ || e->kind != EntryKind::Punct || e->ch != text_[i]) return false;
      }
      return true;
    case Kind::Keyword:
      return kind == EntryKind::Ident && e->tree->variant().at<1>()->text() == text_;
    case Kind::Ident:
      return kind == EntryKind::Ident && !is_keyword(e->tree->variant().at<1>()->text());
    case Kind::AnyIdent:
      return kind == EntryKind::Ident;
    case Kind::Lifetime:
      return static_cast<bool>(at.lifetime());
    case Kind::Literal:
      return kind == EntryKind::Literal;
    case Kind::StrLit:
      return kind == EntryKind::Literal && is_string_literal_text(e->tree->variant().at<3>()->text());
    case Kind::Group:
      return static_cast<bool>(at.group(delimiter_));
  }
  return false;
}

String Peek::describe() const {
  switch (kind_) {
    case Kind::Punct:
    case Kind::Keyword:
      return "`" + String(text_) + "`";
    case Kind::Ident:
    case Kind::AnyIdent:
      return "identifier";
    case Kind::Lifetime:
      return "lifetime";
    case Kind::Literal:
      return "literal";
    case Kind::StrLit:
      return "string literal";
    case Kind::Group:
      switch (delimiter_) {
        case Delimiter::Parenthesis: return "parentheses";
        case Delimiter::Bracket: return "square brackets";
        case Delimiter::Brace: return "curly braces";
        case Delimiter::None: return "invisible group";
      }
  }
  return "token";
}

// ---------------------------------------------------------------- ParseInput

bool ParseInput::peek_ahead(const Peek& p, std::size_t n) const noexcept {
  TokenCursor c = cursor_;
  for (std::size_t i = 0; i < n; ++i) {
    // Enters an invisible group before stepping, so its tokens are counted one by one. In `'a: x`
    // the `:` is at n = 1 and the `x` at n = 2.
    c = c.ignore_none();
    if (c.eof()) return false;
    c = c.skip();
  }
  return p.matches(c);
}

SyntaxError ParseInput::error(Str message) const {
  if (cursor_.eof())
    return SyntaxError(end_span(), "unexpected end of input, " + String(message));
  const TokenTree* tree = cursor_.current();
  // At a group the error points at its opening delimiter.
  Span span = tree->group() ? tree->group()->span_open() : tree->span();
  return SyntaxError(span, String(message));
}

SyntaxResult<void> ParseInput::expect_end() const {
  // Looking through invisible groups lets an empty one left over count as the end.
  TokenCursor c = cursor_.ignore_none();
  if (c.eof()) return {};
  return SyntaxError(c.current()->span(), "unexpected token");
}

SyntaxResult<Ident> ParseInput::parse_ident() {
  auto step = cursor_.ident();
  if (!step) return error("expected identifier");
  if (is_keyword(step.token->text()))
    return error("expected identifier, found keyword `" + String(step.token->text()) + "`");
  cursor_ = step.rest;
  return *step.token;
}

SyntaxResult<Ident> ParseInput::parse_any_ident() {
  auto step = cursor_.ident();
  if (!step) return error("expected ident");
  cursor_ = step.rest;
  return *step.token;
}

SyntaxResult<Ident> ParseInput::parse_keyword(Str word) {
  auto step = cursor_.ident();
  if (!step || step.token->text() != word) return error("expected `" + String(word) + "`");
  cursor_ = step.rest;
  return *step.token;
}

Optional<Ident> ParseInput::parse_optional_keyword(Str word) noexcept {
  auto step = cursor_.ident();
  if (!step || step.token->text() != word) return nullopt;
  cursor_ = step.rest;
  return *step.token;
}

SyntaxResult<Literal> ParseInput::parse_literal() {
  auto step = cursor_.literal();
  if (!step) return error("expected literal");
  cursor_ = step.rest;
  return *step.token;
}

SyntaxResult<TokenTree> ParseInput::parse_token_tree() {
  auto step = cursor_.token_tree();
  if (!step) return error("expected token tree");
  cursor_ = step.rest;
  return *step.token;
}

SyntaxResult<Delimited> ParseInput::parse_group(Delimiter delimiter) {
  // A visible group right here, the usual case, needs no look through.
  const bool here = !cursor_.eof() && cursor_.ptr_->kind == EntryKind::Group;
  TokenCursor c = here || delimiter == Delimiter::None ? cursor_ : cursor_.ignore_none();
  const Group* g = c.eof() ? nullptr : c.ptr_->tree->group();
  if (!g || g->delimiter() != delimiter)
    return error("expected " + Peek::group(delimiter).describe());
  return delimited_at(c.ptr_);
}

SyntaxResult<Delimited> ParseInput::parse_any_group() {
  TokenCursor c = cursor_.ignore_none();
  if (c.eof() || !c.ptr_->tree->group()) return error("expected delimiter");
  return delimited_at(c.ptr_);
}

Delimited ParseInput::delimited_at(const Entry* group_entry) noexcept {
  const Entry* end = group_entry + group_entry->skip - 1;
  Delimited d{group_entry->tree->group(), ParseInput(TokenCursor(group_entry + 1, end), depth_ + 1, arena_)};
  cursor_ = TokenCursor(group_entry + group_entry->skip, cursor_.scope_);
  return d;
}

SyntaxResult<Delimited> ParseInput::parenthesized() { return parse_group(Delimiter::Parenthesis); }
SyntaxResult<Delimited> ParseInput::bracketed() { return parse_group(Delimiter::Bracket); }
SyntaxResult<Delimited> ParseInput::braced() { return parse_group(Delimiter::Brace); }

// ---------------------------------------------------------------- Lookahead1

Lookahead1::Lookahead1(const Lookahead1& other) noexcept : input_(other.input_), count_(other.count_) {
  for (std::size_t i = 0; i < count_; ++i) ::new (static_cast<void*>(&tried_[i].peek)) Peek(other.tried_[i].peek);
}

Lookahead1& Lookahead1::operator=(const Lookahead1& other) noexcept {
  input_ = other.input_;
  count_ = other.count_;
  for (std::size_t i = 0; i < count_; ++i) ::new (static_cast<void*>(&tried_[i].peek)) Peek(other.tried_[i].peek);
  return *this;
}

bool Lookahead1::peek(const Peek& p) noexcept {
  if (p.matches(input_.cursor())) return true;
  if (count_ < kMax) ::new (static_cast<void*>(&tried_[count_++].peek)) Peek(p);
  return false;
}

SyntaxError Lookahead1::error() const {
  switch (count_) {
    case 0:
      if (input_.is_empty()) return SyntaxError(input_.end_span(), "unexpected end of input");
      return SyntaxError(input_.span(), "unexpected token");
    case 1:
      return input_.error("expected " + tried_[0].peek.describe());
    case 2:
      return input_.error("expected " + tried_[0].peek.describe() + " or " + tried_[1].peek.describe());
    default: {
      String message = "expected one of: ";
      for (std::size_t i = 0; i < count_; ++i) {
        if (i) message += ", ";
        message += tried_[i].peek.describe();
      }
      return input_.error(message);
    }
  }
}

void panic_template(const TokenStream& tokens, const SyntaxError& error) {
  panic("generated tokens do not parse (" + error.message() + "): " + to_string(tokens));
}

}  // namespace quenzel::lang

namespace quenzel::lang::detail {

void push_punct(TokenStream& out, Str chars, const Span* spans, Spacing spacing) {
  for (std::size_t i = 0; i < chars.size(); ++i)
    out.push(Punct(chars[i], i + 1 < chars.size() ? Spacing::Joint : spacing, spans[i]));
}

bool read_punct(ParseInput& input, Str chars, Span* spans, Spacing& spacing) noexcept {
  TokenCursor rest;
  if (!input.cursor().punct_run(chars, spans, spacing, rest)) return false;
  input.advance_to(rest);
  return true;
}

std::size_t count_punct(const ParseInput& input, char ch) noexcept { return input.cursor().count_punct(ch); }

SyntaxError expected_punct(const ParseInput& input, Str chars) {
  return input.error("expected `" + String(chars) + "`");
}

}  // namespace quenzel::lang::detail
