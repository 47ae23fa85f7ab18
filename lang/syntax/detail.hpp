// Pieces of the grammar shared between the syntax sources; not part of the
// library's interface.
#pragma once

#include <optional>
#include <utility>

#include "lang/syntax/tree.hpp"

namespace quenzel::lang::detail {

enum class PathStyle {
  Type,  // `Vec<T>`, `Fn(A) -> B`
  Expr,  // `f::<T>`: arguments only after `::`
  Mod,   // `a::b`: no arguments
  Angle, // `Vec<T>`, `a::b::<C>`: angle-bracketed arguments only
};

SyntaxResult<PathSegment> parse_segment(ParseInput& input, PathStyle style);
SyntaxResult<SyntaxPath> parse_path(ParseInput& input, PathStyle style);
// More `::segment`s after those already in `path`.
SyntaxResult<void> parse_path_rest(ParseInput& input, SyntaxPath& path, PathStyle style);
// `<T as Trait>::rest`, at the `<`.
SyntaxResult<std::pair<QSelf, SyntaxPath>> parse_qpath(ParseInput& input, PathStyle style);
void print_qpath(TokenStream& out, const std::optional<QSelf>& qself, const SyntaxPath& path);
// An identifier, `::` or a path keyword starts here.
bool peek_path_start(const ParseInput& input);
bool peek_path_keyword(const ParseInput& input, std::size_t n = 0);

void print_attrs(TokenStream& out, const std::vector<SyntaxAttribute>& attrs);

// `-> T` (the type without a `+` list), or nothing.
SyntaxResult<ReturnType> parse_return_type(ParseInput& input);

// `+`-separated items (bounds, or lifetimes) until `stop(input)` holds
// before an item (empty lists allowed), as the parameter and predicate
// grammars read them.
template <class T, class Stop>
SyntaxResult<SeparatedList<T, Plus>> parse_plus_list_until(ParseInput& input, Stop&& stop) {
  SeparatedList<T, Plus> list;
  while (!input.is_empty() && !stop(input)) {
    QZ_TRY(item, T::parse(input));
    list.push_value(std::move(item));
    if (!input.peek_punct("+")) break;
    QZ_TRY(plus, Plus::parse(input));
    list.push_separator(plus);
  }
  return list;
}

template <class Stop>
SyntaxResult<Bounds> parse_bounds_until(ParseInput& input, Stop&& stop) {
  return parse_plus_list_until<TypeParamBound>(input, stop);
}

template <class Stop>
SyntaxResult<SeparatedList<Lifetime, Plus>> parse_lifetime_bounds_until(ParseInput& input, Stop&& stop) {
  return parse_plus_list_until<Lifetime>(input, stop);
}

// Comma-separated items up to a `>`, which is left in the input; a trailing
// comma is allowed. The lists of `<...>` and `for<...>`.
template <class T, class F>
SyntaxResult<void> parse_list_until_gt(ParseInput& input, SeparatedList<T>& list, F&& parse_one) {
  while (!input.peek_punct(">")) {
    QZ_TRY(item, parse_one(input));
    list.push_value(std::move(item));
    if (input.peek_punct(">")) break;
    QZ_TRY(comma, Comma::parse(input));
    list.push_separator(comma);
  }
  return {};
}

// `=` that is not the start of `==` or `=>`.
inline bool peek_lone_eq(const ParseInput& input) {
  return input.peek_punct("=") && !input.peek_punct("==") && !input.peek_punct("=>");
}
// `:` that is not the start of `::`.
inline bool peek_lone_colon(const ParseInput& input) {
  return input.peek_punct(":") && !input.peek_punct("::");
}


}  // namespace quenzel::lang::detail
