// What the formatting derives share: the format attribute (`"...", args`)
// with the queries that look inside its string, the bounds attribute, the
// container attributes of one level, and the test whether a type mentions
// the item's type parameters.
#pragma once

#include <cstddef>

#include "lang/optional.hpp"
#include "lang/string.hpp"
#include "lang/syntax/item.hpp"
#include "lang/syntax/tree.hpp"
#include "lang/vec.hpp"
#include "src/fmt/parsing.hpp"
#include "src/parsing.hpp"
#include "src/utils/spanning.hpp"

namespace quenzel::fmt {

// One argument after the format string, optionally named: `x = self.y`.
struct FmtArgument {
  struct AliasEq {
    lang::Ident alias;
    lang::Eq eq;
  };
  lang::Optional<AliasEq> alias_eq;
  quenzel::parsing::Expr expr;

  FmtArgument(lang::Optional<AliasEq> alias_eq, quenzel::parsing::Expr expr);
  QZ_VALUE_MEMBERS(FmtArgument);

  const lang::Ident* alias() const { return alias_eq ? &alias_eq->alias : nullptr; }

  void to_tokens(lang::TokenStream& out) const;
  static lang::SyntaxResult<FmtArgument> parse(lang::ParseInput& input);
};

// Which argument a placeholder refers to.
struct Parameter {
  enum class Kind : std::uint8_t { Named, Positional };
  Kind kind = Kind::Positional;
  lang::String name;
  std::size_t position = 0;

  // A name, or a position, as the placeholder wrote it.
  static Parameter from(const parsing::Argument& argument);

  bool operator==(const Parameter&) const = default;
};

// One placeholder of a format string, independent of the string.
struct Placeholder {
  Parameter arg;
  bool has_modifiers = false;  // any option beyond the trait: fill, width, `#`, `x?`, ...
  lang::Str trait_name;  // "Display", "Debug", "LowerHex", ...

  // In order of appearance; a string that does not parse has none.
  static lang::Vec<Placeholder> parse_fmt_string(lang::Str s);
};

// A format that is one bare placeholder: what it formats, with which trait.
struct TransparentCall {
  quenzel::parsing::Expr expr;
  lang::Ident trait_ident;

  TransparentCall(quenzel::parsing::Expr expr, lang::Ident trait_ident);
  QZ_VALUE_MEMBERS(TransparentCall);
};

// The names under which a format sees the fields: their identifiers, or
// `_0`, `_1`, ... for unnamed fields.
lang::Vec<lang::Ident> fmt_args_idents(const lang::FieldList& fields);

// A format string with its arguments, read from a helper attribute and
// printed back token for token.
struct FmtAttribute {
  lang::SyntaxStringLiteral lit{""};
  lang::Optional<lang::Comma> comma;
  lang::SeparatedList<FmtArgument> args;  // never with a trailing comma

  // Out of line, so that the units using the records do not each build them.
  FmtAttribute();
  QZ_VALUE_MEMBERS(FmtAttribute);

  void to_tokens(lang::TokenStream& out) const;
  static lang::SyntaxResult<FmtAttribute> parse(lang::ParseInput& input);
  // Refuses the retired `fmt = "...", args` form; never moves the input.
  static lang::SyntaxResult<void> check_legacy_fmt(const lang::ParseInput& input);

  // The placeholders that stand for `name` (through a lone-identifier
  // argument, or by their own name).
  lang::Vec<Placeholder> placeholders_by_arg(lang::Str name) const;
  bool contains_arg(lang::Str name) const;
  lang::Optional<TransparentCall> transparent_call() const;
  // The same, its expression a field binding or `&(expr)`.
  lang::Optional<TransparentCall> transparent_call_on_fields(const lang::FieldList& fields) const;
  // `x = *x` for each field the string prints with `{x:p}`.
  lang::Vec<lang::TokenStream> additional_deref_args(const lang::FieldList& fields) const;

  struct BoundedType {
    const lang::SyntaxType* ty;
    lang::Str trait_name;
  };
  // The field types the placeholders format, with their traits, in order.
  lang::Vec<BoundedType> bounded_types(const lang::FieldList& fields) const;

  // The name a placeholder stands for within this attribute, if any.
  lang::Optional<lang::Str> resolved_name(const Placeholder& placeholder) const;
};

// `bound(...)`, `bounds(...)` or `where(...)`: where predicates as written.
struct BoundsAttribute {
  lang::SeparatedList<lang::WherePredicate> predicates;

  BoundsAttribute();
  BoundsAttribute(const BoundsAttribute&) = delete;
  BoundsAttribute(BoundsAttribute&&) noexcept;
  BoundsAttribute& operator=(const BoundsAttribute&) = delete;
  BoundsAttribute& operator=(BoundsAttribute&&) noexcept;
  ~BoundsAttribute();

  static lang::SyntaxResult<BoundsAttribute> parse(lang::ParseInput& input);
  // Refuses the retired `bound = "..."` form; never moves the input.
  static lang::SyntaxResult<void> check_legacy_fmt(const lang::ParseInput& input);
};

// A format or a bounds list; merged, at most one format and all the bounds.
struct ContainerAttributes {
  lang::Optional<FmtAttribute> fmt;
  BoundsAttribute bounds;

  ContainerAttributes();
  ContainerAttributes(const ContainerAttributes&) = delete;
  ContainerAttributes(ContainerAttributes&&) noexcept;
  ContainerAttributes& operator=(const ContainerAttributes&) = delete;
  ContainerAttributes& operator=(ContainerAttributes&&) noexcept;
  ~ContainerAttributes();

  static lang::SyntaxResult<ContainerAttributes> parse(lang::ParseInput& input);
  static lang::SyntaxResult<utils::spanning::Spanning<ContainerAttributes>> merge_attrs(
      utils::spanning::Spanning<ContainerAttributes> prev, utils::spanning::Spanning<ContainerAttributes> next,
      const lang::Ident& name);
};

// Whether a type or path mentions one of `type_params`.
bool contains_generics(const lang::SyntaxType& ty, const lang::Vec<const lang::Ident*>& type_params);
bool contains_generics(const lang::SyntaxPath& path, const lang::Vec<const lang::Ident*>& type_params);

// `display`, `lower_hex`, ... for one of the eight trait names.
lang::Str trait_name_to_attribute_name(lang::Str trait_name);
inline lang::Str trait_name_to_attribute_name(const lang::Ident& trait_ident) {
  return trait_name_to_attribute_name(lang::Str(trait_ident.text()));
}

}  // namespace quenzel::fmt
