// The attribute framework: how a derive reads its helper attribute at one
// level (the item, a variant, a field).
//
// A kind K derives from `ParseMultiple<K>` and gets its five operations as
// static functions. A kind replaces a default by declaring a static function
// of the same name; the defaults always call through `K::`, so the kind's
// own version is the one used:
//
//   struct Types : ParseMultiple<Types> {
//     static SyntaxResult<Types> parse(ParseInput&);  // read by the hook
//     static SyntaxResult<Spanning<Types>> merge_attrs(Spanning<Types>, Spanning<Types>, const Ident&);
//   };
//   Types::parse_attrs(attrs, name);  // Optional<Spanning<Types>> or the first error
//
// A parser hook is any type with a `template <class K> SyntaxResult<K>
// parse(ParseInput&) const`; it may treat one kind specially by testing
// the requested type (`if constexpr (std::is_same_v<K, types::Types>)`).
#pragma once

#include <concepts>

#include "lang/optional.hpp"
#include "lang/syntax/tree.hpp"
#include "lang/vec.hpp"
#include "src/utils/spanning.hpp"

namespace quenzel::utils::attr {

using lang::Ident;
using lang::ParseInput;
using lang::Span;
using lang::SyntaxAttribute;
using lang::SyntaxError;
using lang::SyntaxResult;
using spanning::Spanning;

// The hook through which one attribute's argument list is read as kind K.
template <class P, class K>
concept Parser = requires(const P& parser, ParseInput& input) {
  { parser.template parse<K>(input) } -> std::same_as<SyntaxResult<K>>;
};

// The plain hook: the kind's own grammar and nothing else.
struct PlainParser {
  template <lang::Parseable K>
  SyntaxResult<K> parse(ParseInput& input) const {
    return K::parse(input);
  }
};

// "only single `#[{name}(...)]` attribute is allowed here" at `span`.
SyntaxError single_attribute_error(Span span, const Ident& name);
// "only single kind of `#[{name}(...)]` attribute is allowed here" at `span`:
// two different alternatives of one Either.
SyntaxError single_kind_error(Span span, const Ident& name);

template <class K>
struct ParseMultiple {
  // Reads one attribute: its argument list (any delimiter) through the hook.
  // The path-only and name-value forms are refused by the syntax facility.
  template <class P>
    requires Parser<P, K>
  static SyntaxResult<K> parse_attr_with(const SyntaxAttribute& attr, const P& parser) {
    return attr.parse_args_with([&](ParseInput& input) { return parser.template parse<K>(input); });
  }

  // Combines an earlier occurrence with a later one; by default a second
  // occurrence is refused, at the later one.
  static SyntaxResult<Spanning<K>> merge_attrs(Spanning<K> prev, Spanning<K> next, const Ident& name) {
    (void)prev;
    return single_attribute_error(next.span(), name);
  }

  static SyntaxResult<lang::Optional<Spanning<K>>> merge_opt_attrs(lang::Optional<Spanning<K>> prev,
                                                                  lang::Optional<Spanning<K>> next,
                                                                  const Ident& name) {
    if (!prev) return next;
    if (!next) return prev;
    SyntaxResult<Spanning<K>> merged = K::merge_attrs(std::move(*prev), std::move(*next), name);
    if (!merged) return std::move(merged).error();
    return lang::Optional<Spanning<K>>(std::move(*merged));
  }

  // Reads every attribute whose path is exactly `name`, in source order,
  // and folds them into one value; absent when there is none. The first
  // error, of a parse or of a merge, ends the reading.
  template <class P>
  static SyntaxResult<lang::Optional<Spanning<K>>> parse_attrs_with(
      const lang::Vec<SyntaxAttribute>& attrs, const Ident& name, const P& parser) {
    lang::Optional<Spanning<K>> acc;
    for (const SyntaxAttribute& attr : attrs) {
      if (!attr.path.is_ident(name.text())) continue;
      SyntaxResult<K> value = K::parse_attr_with(attr, parser);
      if (!value) return std::move(value).error();
      Spanning<K> wrapped(std::move(*value), attr.span());
      if (!acc) {
        acc.emplace(std::move(wrapped));
        continue;
      }
      SyntaxResult<Spanning<K>> merged = K::merge_attrs(std::move(*acc), std::move(wrapped), name);
      if (!merged) return std::move(merged).error();
      acc.emplace(std::move(*merged));
    }
    return acc;
  }

  static SyntaxResult<lang::Optional<Spanning<K>>> parse_attrs(const lang::Vec<SyntaxAttribute>& attrs,
                                                              const Ident& name) {
    return K::parse_attrs_with(attrs, name, PlainParser{});
  }
};

}  // namespace quenzel::utils::attr
