// Token streams of Rust source, modelled on what the compiler hands a derive.
//
// Tokens are values and cheap to copy: a group shares its contents
// (immutable once built), so copying a tree never copies a whole subtree.
#pragma once

#include <cstdint>

#include "lang/one_of.hpp"
#include "lang/string.hpp"
#include "lang/vec.hpp"

// Declares the copy and move operations and the destructor of a class that
// holds a OneOf (directly or through its members). They are defined
// once, in the class's own .cpp file, with QZ_VALUE_DEFAULTS(T): otherwise
// every unit that copies, moves or drops such a node generates that code
// again, for the whole tree of nodes beneath it.
#define QZ_VALUE_MEMBERS(T)           \
  T(const T&);                        \
  T(T&&) noexcept;                    \
  T& operator=(const T&);             \
  T& operator=(T&&) noexcept;         \
  ~T()
// A copy is assigned as a copy moved in: a copy assignment of its own
// would be one more set of visitors, for an operation nodes rarely need.
#define QZ_VALUE_DEFAULTS(T)               \
  T::T(const T&) = default;                \
  T::T(T&&) noexcept = default;            \
  T& T::operator=(const T& other) {        \
    if (this != &other) {                  \
      T copy(other);                       \
      *this = std::move(copy);             \
    }                                      \
    return *this;                          \
  }                                        \
  T& T::operator=(T&&) noexcept = default; \
  T::~T() = default

namespace quenzel::lang {

// A pair of span ids into a span table kept outside the tokens (the lexer's
// table in tests and tools, the bridge's table of compiler spans in a
// derive call). Id 0 is the call site. A token has lo == hi; a joined span
// runs from the first token's id to the last token's.
struct Span {
  std::uint32_t lo = 0;
  std::uint32_t hi = 0;

  static constexpr Span call_site() { return {}; }
  static constexpr Span of_id(std::uint32_t id) { return {id, id}; }
  constexpr bool is_call_site() const { return lo == 0 && hi == 0; }
  constexpr Span first() const { return {lo, lo}; }
  constexpr Span last() const { return {hi, hi}; }

  // Never fails here: a call-site span cannot be joined with an input span,
  // so then the first span is kept, as callers of a failed join do. The
  // bridge realises {lo, hi} as the compiler's join where it has one.
  constexpr Span join(Span other) const {
    if (is_call_site() || other.is_call_site()) return *this;
    return {lo, other.hi};
  }
  friend constexpr bool operator==(Span, Span) = default;
};

enum class Spacing : std::uint8_t { Alone, Joint };
enum class Delimiter : std::uint8_t { Parenthesis, Brace, Bracket, None };

class TokenStream;
class TokenTree;
namespace detail {
struct SharedTokens;  // a group's contents with a reference count
}

namespace detail {
// A text too long to be kept inline, shared by its copies. The count is a
// plain one, as a group's is.
struct LongText {
  unsigned refs;
  char text[1];  // the bytes, allocated past the end
};
void release_long_text(LongText* text) noexcept;

// The text of an identifier or literal. Texts of up to 28 bytes (nearly
// all) are kept inline, so copying or moving one is a few stores and making
// one allocates nothing; longer ones share one heap copy. A moved-from text
// is empty, so a token may also be moved by its bytes (see OneOf).
class SmallText {
 public:
  SmallText() = default;
  explicit SmallText(Str text) { assign(text); }
  SmallText(const SmallText& other) noexcept : size_(other.size_) {
    __builtin_memcpy(buf_, other.buf_, sizeof buf_);
    if (is_long()) ++long_text()->refs;
  }
  SmallText(SmallText&& other) noexcept : size_(other.size_) {
    __builtin_memcpy(buf_, other.buf_, sizeof buf_);
    other.size_ = 0;
  }
  SmallText& operator=(const SmallText& other) noexcept {
    if (other.is_long()) ++other.long_text()->refs;
    drop();
    size_ = other.size_;
    __builtin_memcpy(buf_, other.buf_, sizeof buf_);
    return *this;
  }
  SmallText& operator=(SmallText&& other) noexcept {
    if (this != &other) {
      drop();
      size_ = other.size_;
      __builtin_memcpy(buf_, other.buf_, sizeof buf_);
      other.size_ = 0;
    }
    return *this;
  }
  ~SmallText() { drop(); }

  Str view() const { return {is_long() ? long_text()->text : buf_, size_}; }

  // Texts up to this long are kept inline: their copies share nothing.
  static constexpr std::uint32_t kInline = 28;

 private:
  bool is_long() const { return size_ > kInline; }
  LongText* long_text() const {
    LongText* p;
    __builtin_memcpy(&p, buf_, sizeof p);
    return p;
  }
  void drop() noexcept {
    if (is_long()) release_long_text(long_text());
  }
  void assign(Str text);

  char buf_[kInline] = {};  // the text, or a LongText pointer when longer
  std::uint32_t size_ = 0;
};
}  // namespace detail

// An identifier or keyword; a raw identifier keeps its `r#` prefix.
class Ident {
 public:
  Ident() = default;
  Ident(Str text, Span span = Span::call_site()) : text_(text), span_(span) {}

  Str text() const { return text_.view(); }
  Span span() const { return span_; }
  void set_span(Span s) { span_ = s; }
  bool is_raw() const { return text().starts_with("r#"); }
  // The text without `r#`: what the identifier means, for comparisons.
  Str unraw() const { return is_raw() ? text().substr(2) : text(); }
  // Compares the text as written (like the compiler's `ident == "name"`).
  bool operator==(Str text) const { return this->text() == text; }
  friend bool operator==(const Ident& a, const Ident& b) { return a.text() == b.text(); }

  void to_tokens(TokenStream& out) const;

 private:
  detail::SmallText text_;
  Span span_;
};

class Punct {
 public:
  Punct() = default;
  Punct(char ch, Spacing spacing, Span span = Span::call_site())
      : ch_(ch), spacing_(spacing), span_(span) {}

  char ch() const { return ch_; }
  Spacing spacing() const { return spacing_; }
  bool is_joint() const { return spacing_ == Spacing::Joint; }
  Span span() const { return span_; }
  void set_span(Span s) { span_ = s; }
  void set_spacing(Spacing s) { spacing_ = s; }

  void to_tokens(TokenStream& out) const;

 private:
  char ch_ = '?';
  Spacing spacing_ = Spacing::Alone;
  Span span_;
};

// A literal kept exactly as written (`"a\n"`, `r#"x"#`, `b'a'`, `1u8`, `2.5e3`).
class Literal {
 public:
  Literal() = default;
  Literal(Str text, Span span = Span::call_site()) : text_(text), span_(span) {}
  Literal(const Literal&);
  Literal(Literal&&) noexcept;
  Literal& operator=(const Literal&);
  Literal& operator=(Literal&&) noexcept;

  // A string literal whose value is `value`, escaped as Rust's Debug does.
  static Literal string(Str value, Span span = Span::call_site());
  // The string literal the compiler makes of a doc comment's text: escaped
  // character by character, so `'` is escaped too.
  static Literal doc_string(Str text, Span span = Span::call_site());
  // An unsuffixed integer literal (`0`, `1`, ...), as used for tuple indexes.
  static Literal unsuffixed(std::uint64_t value, Span span = Span::call_site());

  Str text() const { return text_.view(); }
  Span span() const { return span_; }
  void set_span(Span s) { span_ = s; }

  void to_tokens(TokenStream& out) const;

 private:
  detail::SmallText text_;
  Span span_;
};

class Group {
 public:
  Group();
  // A group made by generated code: both delimiters carry `span`. A stream
  // passed as an rvalue gives up its trees, with no stream made in between.
  Group(Delimiter delimiter, TokenStream&& stream, Span span = Span::call_site());
  Group(Delimiter delimiter, const TokenStream& stream, Span span = Span::call_site());
  // A group read from source: the whole span and those of its delimiters.
  Group(Delimiter delimiter, TokenStream stream, Span span, Span open, Span close);
  QZ_VALUE_MEMBERS(Group);
  // Makes the contents, and those of the groups among them, permanent:
  // never freed, and copies count nothing, so copies may be made and dropped
  // on several threads at once (a compiled template's constant groups). The
  // tokens must be punctuation, texts kept inline and such groups; no other
  // copy may exist yet. `false` takes it back while that still holds.
  void set_permanent(bool permanent) const;

  Delimiter delimiter() const { return delimiter_; }
  const TokenStream& stream() const;
  // Permanent contents never change nor go away (see set_permanent).
  bool is_permanent() const;
  Span span() const { return span_; }
  Span span_open() const { return open_; }
  Span span_close() const { return close_; }
  void set_span(Span s) { span_ = open_ = close_ = s; }

  void to_tokens(TokenStream& out) const;

 private:
  friend class TokenStream;  // drops its groups' contents directly

  Delimiter delimiter_ = Delimiter::None;
  // Shared by the copies and never changed. The count is a plain one:
  // tokens live within one derive call, on one thread, and nothing keeps
  // them in static storage.
  detail::SharedTokens* shared_;
  Span span_, open_, close_;
};

// All own by pointer or hold their bytes inline (see OneOf).
template <>
inline constexpr bool detail::relocatable<Ident> = true;
template <>
inline constexpr bool detail::relocatable<Literal> = true;
template <>
inline constexpr bool detail::relocatable<Group> = true;

class TokenTree {
 public:
  using Variant = OneOf<Group, Ident, Punct, Literal>;

  // By reference, so a token is copied or moved once, into the tree.
  TokenTree(const Group& g) : v_(g) {}
  // A group made in place, as Group's constructor of generated code makes it.
  TokenTree(Delimiter delimiter, TokenStream&& stream, Span span)
      : v_(at_index<Variant::index_of<Group>>, delimiter, std::move(stream), span) {}
  TokenTree(Group&& g) : v_(std::move(g)) {}
  TokenTree(const Ident& i) : v_(i) {}
  TokenTree(Ident&& i) : v_(std::move(i)) {}
  TokenTree(Punct p) : v_(p) {}
  TokenTree(const Literal& l) : v_(l) {}
  TokenTree(Literal&& l) : v_(std::move(l)) {}

  bool is_group() const { return v_.index() == 0; }
  bool is_ident() const { return v_.index() == 1; }
  bool is_punct() const { return v_.index() == 2; }
  bool is_literal() const { return v_.index() == 3; }
  // Null when the tree is of another kind.
  const Group* group() const { return v_.get_if<Group>(); }
  const Ident* ident() const { return v_.get_if<Ident>(); }
  const Punct* punct() const { return v_.get_if<Punct>(); }
  const Literal* literal() const { return v_.get_if<Literal>(); }
  bool is_punct(char c) const { auto* p = punct(); return p && p->ch() == c; }
  bool is_ident(Str text) const { auto* i = ident(); return i && *i == text; }

  const Variant& variant() const { return v_; }
  Variant& variant() { return v_; }
  Span span() const;
  void set_span(Span s);

  void to_tokens(TokenStream& out) const;

 private:
  Variant v_;
};

template <>
inline constexpr bool detail::relocatable<TokenTree> = detail::relocatable<TokenTree::Variant>;

class TokenStream {
 public:
  TokenStream() = default;
  TokenStream(std::initializer_list<TokenTree> trees);
  // Out of line, with appending: every unit makes and drops streams, and
  // the vector's copy and clean-up code inlined at each of those places
  // was a good part of what the units compile. Pushing stays inline: it
  // is the hottest path of an expansion.
  QZ_VALUE_MEMBERS(TokenStream);

  bool empty() const { return trees_.empty(); }
  std::size_t size() const { return trees_.size(); }
  const TokenTree& operator[](std::size_t i) const { return trees_[i]; }
  auto begin() const { return trees_.begin(); }
  auto end() const { return trees_.end(); }
  const Vec<TokenTree>& trees() const { return trees_; }
  Vec<TokenTree>& trees() { return trees_; }

  void push(TokenTree&& tree) { trees_.push_back(std::move(tree)); }
  // Made in their place, not built as a tree first and then moved in.
  void push(Punct punct) { trees_.emplace_back(punct); }
  void push(const Ident& ident) { trees_.emplace_back(ident); }
  void push(Ident&& ident) { trees_.emplace_back(std::move(ident)); }
  // A generated group of `stream`, made in its place.
  void push_group(Delimiter delimiter, TokenStream&& stream, Span span = Span::call_site()) {
    trees_.emplace_back(delimiter, std::move(stream), span);
  }
  void push(const TokenTree& tree);
  void append(const TokenStream& other);
  void append(const TokenTree* trees, std::size_t n);  // copies of n trees
  void append(TokenStream&& other);
  // Copies of n trees whose copies share nothing and count nothing
  // (punctuation, texts kept inline, permanent groups), made by their bytes.
  void append_unshared(const TokenTree* trees, std::size_t n) { trees_.append_bytes(trees, n); }
  void reserve(std::size_t n) { trees_.reserve(n); }

  void to_tokens(TokenStream& out) const { out.append(*this); }

 private:
  Vec<TokenTree> trees_;
};

namespace detail {
// Kept, where there is room, in the last place of the stream's own
// storage: one block per group, freed with its trees.
struct SharedTokens {
  static constexpr unsigned kPermanent = ~0u;  // the count of a permanent group's contents
  TokenStream stream;
  unsigned refs = 1;
  bool in_stream = false;  // in the stream's storage, not a block of its own
};
}  // namespace detail

inline const TokenStream& Group::stream() const { return shared_->stream; }
inline bool Group::is_permanent() const { return shared_->refs == detail::SharedTokens::kPermanent; }

// Anything that prints itself as tokens: tokens, syntax nodes, records.
template <class T>
concept ToTokens = requires(const T& t, TokenStream& out) { t.to_tokens(out); };

template <ToTokens T>
TokenStream to_token_stream(const T& value) {
  TokenStream out;
  value.to_tokens(out);
  return out;
}

// Text of tokens for messages and tools, readable as code is written:
// `Vec<String>`, `&'a str`, `(i32, _)`, `dyn Error + Send`, `[u8; 4]`.
String to_string(const TokenStream& stream);
String to_string(const TokenTree& tree);
inline String to_string(const Ident& ident) { return String(ident.text()); }
template <ToTokens T>
String to_string(const T& value) { return to_string(to_token_stream(value)); }

// Structural equality of token sequences, spans ignored (used by tests).
bool same_tokens(const TokenStream& a, const TokenStream& b);

// Where each span id of one token stream came from in the source text.
struct SpanInfo {
  std::uint32_t line = 0, column = 0;          // 1-based, column in characters
  std::uint32_t end_line = 0, end_column = 0;  // just past the last character
  std::uint32_t byte_lo = 0, byte_hi = 0;
};

class SpanTable {
 public:
  SpanTable();  // id 0: the call site
  std::uint32_t add(SpanInfo info);
  const SpanInfo& at(std::uint32_t id) const;
  std::size_t size() const { return entries_.size(); }
  // "LINE:COL-LINE:COL" from the start of `lo` to the end of `hi`;
  // "call-site" for the call site.
  String describe(Span span) const;
  // "LINE:COL" of the start of the span.
  String position(Span span) const;

 private:
  Vec<SpanInfo> entries_;
};

}  // namespace quenzel::lang
