// Pieces of the grammar shared between the syntax sources; not part of the
// library's interface.
#pragma once

#include <new>
#include <utility>

#include "lang/syntax/tree.hpp"

// QZ_VALUE_DEFAULTS for the syntax nodes, with a move assignment that drops
// the node and moves the other in: the same work at run time, and the code
// of the move constructor and destructor serves, rather than one more
// member-by-member assignment per node.
#define QZ_NODE_DEFAULTS(T)                                   \
  T::T(const T&) = default;                                   \
  T::T(T&&) noexcept = default;                               \
  T& T::operator=(T&& other) noexcept {                       \
    if (this != &other) {                                     \
      this->~T();                                             \
      ::new (static_cast<void*>(this)) T(std::move(other));   \
    }                                                         \
    return *this;                                             \
  }                                                           \
  T& T::operator=(const T& other) {                           \
    if (this != &other) *this = T(other);                     \
    return *this;                                             \
  }                                                           \
  T::~T() = default

namespace quenzel::lang::detail {

enum class PathStyle {
  Type,  // `Vec<T>`, `Fn(A) -> B`
  Expr,  // `f::<T>`: arguments only after `::`
  Mod,   // `a::b`: no arguments
  Angle, // `Vec<T>`, `a::b::<C>`: angle-bracketed arguments only
};

SyntaxResult<PathSegment> parse_segment(ParseInput& input, PathStyle style);
SyntaxResult<SyntaxPath> parse_path(ParseInput& input, PathStyle style);
// The same, into a node's own members in place: into an empty segment or
// path.
SyntaxResult<void> parse_segment_into(ParseInput& input, PathSegment& segment, PathStyle style);
SyntaxResult<void> parse_path_into(ParseInput& input, SyntaxPath& path, PathStyle style);
// SyntaxPath::parse_meta_style, into an empty path in place.
SyntaxResult<void> parse_meta_path_into(ParseInput& input, SyntaxPath& path);
// More `::segment`s after those already in `path`.
SyntaxResult<void> parse_path_rest(ParseInput& input, SyntaxPath& path, PathStyle style);
// `<T as Trait>::rest`, at the `<`.
SyntaxResult<std::pair<QSelf, SyntaxPath>> parse_qpath(ParseInput& input, PathStyle style);
void print_qpath(TokenStream& out, const Optional<QSelf>& qself, const SyntaxPath& path);
// An identifier, `::` or a path keyword starts here.
bool peek_path_start(const ParseInput& input) noexcept;
bool peek_path_keyword(const ParseInput& input, std::size_t n = 0) noexcept;

void print_attrs(TokenStream& out, const Vec<SyntaxAttribute>& attrs);
// `c` is next, as `peek_punct` of the one character tells; a token right
// at the position answers at one look.
inline bool peek_char(const ParseInput& input, char c) noexcept {
  bool joint = false;
  if (const int ch = input.cursor().punct_char_here(joint); ch >= 0) return ch == static_cast<unsigned char>(c);
  const char op[1] = {c};
  return input.peek_punct(Str(op, 1));
}

// Outer attributes appended to a node's own list in place; mostly there
// are none, which is answered inline.
inline SyntaxResult<void> read_outer_attrs(ParseInput& input, Vec<SyntaxAttribute>& attrs) {
  if (!peek_char(input, '#')) return {};
  return SyntaxAttribute::parse_outer_list_into(input, attrs);
}

// A whole type as SyntaxType::parse reads it, into `ty` in place of what
// it held.
SyntaxResult<void> parse_type_into(ParseInput& input, SyntaxType& ty);
// The path type of one identifier, in place of what `ty` held.
void make_ident_type(SyntaxType& ty, const Ident& ident);

// ItemGenerics::parse and WhereClause::parse, into an empty node in place.
SyntaxResult<void> parse_generics_into(ParseInput& input, ItemGenerics& generics);
SyntaxResult<void> parse_where_into(ParseInput& input, WhereClause& clause);

// `-> T` (the type without a `+` list), or nothing.
SyntaxResult<ReturnType> parse_return_type(ParseInput& input);

// What the list loops below need of one list: read an item into it, or
// append a separator. Written once over these rather than once per item type.
using ReadItem = SyntaxResult<void> (*)(ParseInput& input, void* list);
using PushSeparator = void (*)(void* list, const void* separator);
using StopAt = bool (*)(const ParseInput& input) noexcept;

// `+`-separated items (bounds, or lifetimes) until `stop(input)` holds
// before an item (empty lists allowed), as the parameter and predicate
// grammars read them.
SyntaxResult<void> parse_plus_list_until(ParseInput& input, void* list, ReadItem read, PushSeparator push,
                                         StopAt stop);
SyntaxResult<Bounds> parse_bounds_until(ParseInput& input, StopAt stop);
// The same, into an empty list in place.
SyntaxResult<void> parse_bounds_into(ParseInput& input, Bounds& list, StopAt stop);
// One bound, into an empty one in place.
SyntaxResult<void> parse_bound_into(ParseInput& input, TypeParamBound& bound);
SyntaxResult<SeparatedList<Lifetime, Plus>> parse_lifetime_bounds_until(ParseInput& input, StopAt stop);

// An identifier that is no keyword (nor `_` or `dyn`), standing right
// before `,` or `>`: the common type parameter and type argument (`<T>`,
// `Option<T>`), which needs none of the checks of their full grammars.
// Null otherwise; `rest` is then untouched.
const Ident* lone_ident_in_list(const ParseInput& input, TokenCursor& rest) noexcept;

// Comma-separated items up to a `>`, which is left in the input; a trailing
// comma is allowed. The lists of `<...>` and `for<...>`.
SyntaxResult<void> parse_list_until_gt(ParseInput& input, void* list, ReadItem read, PushSeparator push);
SyntaxResult<void> parse_params_until_gt(ParseInput& input, SeparatedList<GenericParam>& list);

// The two hooks for a SeparatedList of T parsed by T::parse.
template <class T, class P>
SyntaxResult<void> read_into(ParseInput& input, void* list) {
  QZ_TRY(item, T::parse(input));
  static_cast<SeparatedList<T, P>*>(list)->push_value_in(input.arena(), std::move(item));
  return {};
}
template <class T, class P>
void push_separator_into(void* list, const void* separator) {
  static_cast<SeparatedList<T, P>*>(list)->push_separator(*static_cast<const P*>(separator));
}

// The next token through invisible groups, or null at the end: one look
// that lets the common case skip a run of peeks. A token right at the
// position is answered inline.
inline const TokenTree* next_token(const ParseInput& input) noexcept {
  const TokenCursor c = input.cursor();
  if (const TokenTree* t = c.current_plain()) return t;
  return c.ignore_none().current();
}
// The character of the next token if it is punctuation, else 0.
inline char next_punct(const ParseInput& input) noexcept {
  bool joint = false;
  if (const int ch = input.cursor().punct_char_here(joint); ch >= 0) return static_cast<char>(ch);
  const TokenTree* t = input.cursor().ignore_none().current();
  const Punct* p = t ? t->punct() : nullptr;
  return p ? p->ch() : 0;
}

// An identifier that is no keyword right at the position, read at once;
// null otherwise and nothing read, for `parse_ident` to decide with its errors.
inline const Ident* take_plain_ident(ParseInput& input) noexcept {
  TokenCursor rest;
  const Ident* id = input.cursor().ident_here(rest);
  if (!id || is_keyword(id->text())) return nullptr;
  input.advance_to(rest);
  return id;
}

// `word` read into the empty `out` when it is next; an identifier right at
// the position answers at one look.
inline void read_optional_keyword(ParseInput& input, Str word, Optional<Ident>& out) {
  TokenCursor rest;
  if (const Ident* id = input.cursor().ident_here(rest)) {
    if (*id == word) {
      out = *id;
      input.advance_to(rest);
    }
    return;
  }
  out = input.parse_optional_keyword(word);
}

// `=` that is not the start of `==` or `=>`. A token right at the position
// answers at one look unless it is a joint `=`.
inline bool peek_lone_eq(const ParseInput& input) noexcept {
  bool joint = false;
  if (const int ch = input.cursor().punct_char_here(joint); ch >= 0 && (ch != '=' || !joint)) return ch == '=';
  return input.peek_punct("=") && !input.peek_punct("==") && !input.peek_punct("=>");
}
// `:` that is not the start of `::`, answered as `peek_lone_eq` is.
inline bool peek_lone_colon(const ParseInput& input) noexcept {
  bool joint = false;
  if (const int ch = input.cursor().punct_char_here(joint); ch >= 0 && (ch != ':' || !joint)) return ch == ':';
  return input.peek_punct(":") && !input.peek_punct("::");
}

}  // namespace quenzel::lang::detail
