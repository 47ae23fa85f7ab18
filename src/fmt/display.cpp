#include "src/fmt/display.hpp"

#include "lang/quote.hpp"
#include "lang/string.hpp"
#include "src/utils/text.hpp"

namespace quenzel::fmt {

namespace display {
namespace {

struct TraitRow {
  lang::Str trait_name;
  lang::Str attribute_name;
  lang::Str default_placeholder;
};

constexpr TraitRow kTraits[] = {
    {"Binary", "binary", "{:b}"},
    {"Display", "display", "{}"},
    {"LowerExp", "lower_exp", "{:e}"},
    {"LowerHex", "lower_hex", "{:x}"},
    {"Octal", "octal", "{:o}"},
    {"Pointer", "pointer", "{:p}"},
    {"UpperExp", "upper_exp", "{:E}"},
    {"UpperHex", "upper_hex", "{:X}"},
};

const TraitRow* find_trait(lang::Str trait_name) {
  for (const TraitRow& row : kTraits)
    if (row.trait_name == trait_name) return &row;
  return nullptr;
}

}  // namespace
}  // namespace display

lang::Str trait_name_to_attribute_name(lang::Str trait_name) {
  const display::TraitRow* row = display::find_trait(trait_name);
  return row ? row->attribute_name : lang::Str();
}

namespace display {

using lang::Ident;
using lang::ParseInput;
using lang::SyntaxError;
using lang::SyntaxResult;
using lang::TokenStream;
using utils::attr::rename_all::RenameAll;
using utils::spanning::Spanning;

lang::Str normalize_trait_name(lang::Str trait_name) {
  const TraitRow* row = find_trait(trait_name);
  return row ? row->trait_name : lang::Str();
}

lang::Str trait_name_to_default_placeholder_literal(const Ident& trait_ident) {
  const TraitRow* row = find_trait(trait_ident.text());
  return row ? row->default_placeholder : lang::Str("{}");
}

// ---------------------------------------------------------------- attributes

ContainerAttributes::ContainerAttributes() = default;
// Declaring the moves removes the implicit copies, so a value has to be moved from parsing through
// merging into the expansion.
ContainerAttributes::ContainerAttributes(ContainerAttributes&&) noexcept = default;
ContainerAttributes& ContainerAttributes::operator=(ContainerAttributes&&) noexcept = default;
ContainerAttributes::~ContainerAttributes() = default;

// Reads either a format or bounds list, or a `rename_all`, and leaves the other member at its
// default. merge_attrs puts the pieces of several attributes together.
SyntaxResult<ContainerAttributes> ContainerAttributes::parse(ParseInput& input) {
  // This has to run before the lookahead: otherwise `fmt = "..."` would end in the general list of
  // expected tokens instead of the message on the legacy syntax.
  QZ_CHECK(FmtAttribute::check_legacy_fmt(input));
  // The lookahead remembers what was peeked for, and its error lists those choices in the order of
  // the peeks, so a reordering changes the message.
  lang::Lookahead1 lookahead = input.lookahead1();
  if (lookahead.peek(lang::Peek::string_literal()) || lookahead.peek_keyword("bounds") ||
      lookahead.peek_keyword("bound") || lookahead.peek_keyword("where")) {
    QZ_TRY(common, fmt::ContainerAttributes::parse(input));
    ContainerAttributes out;
    out.common = std::move(common);
    return out;
  }
  if (lookahead.peek_keyword("rename_all")) {
    QZ_TRY(rename_all, RenameAll::parse(input));
    ContainerAttributes out;
    out.rename_all = rename_all;
    return out;
  }
  return lookahead.error();
}

SyntaxResult<Spanning<ContainerAttributes>> ContainerAttributes::merge_attrs(Spanning<ContainerAttributes> prev,
                                                                          Spanning<ContainerAttributes> next,
                                                                          const Ident& name) {
  // Two casings conflict even when they are equal, and the error points at the later attribute.
  // Duplicate formats are left to the merge of the common parts.
  if (prev->rename_all && next->rename_all)
    return SyntaxError(next.span(),
                       utils::concat({"multiple `#[", name.text(),
                                      "(rename_all=\"...\")]` attributes aren't allowed"}));
  // The spans are read first because into_inner moves the values out of both arguments.
  const lang::Span prev_span = prev.span(), next_span = next.span();
  ContainerAttributes merged = std::move(prev).into_inner();
  ContainerAttributes later = std::move(next).into_inner();
  // This cannot overwrite an earlier casing, as the check above has already rejected the case
  // where both are set.
  if (later.rename_all) merged.rename_all = later.rename_all;
  // Each common part travels with the span of its whole attribute, so an error from the inner
  // merge can still point into the source.
  QZ_TRY(common, fmt::ContainerAttributes::merge_attrs(Spanning(std::move(merged.common), prev_span),
                                                       Spanning(std::move(later.common), next_span), name));
  merged.common = std::move(common).into_inner();
  return Spanning<ContainerAttributes>(std::move(merged), prev_span.join(next_span));
}

// ---------------------------------------------------------------- bounds

Expansion::SharedInfo Expansion::shared_attr_info() const {
  if (!shared_attr) return {false, false};
  const bool contains = shared_attr->contains_arg("_variant");
  // `"{_variant}"` under its own trait only hands the variant's output on:
  // as if there were no shared format.
  lang::Optional<TransparentCall> call = shared_attr->transparent_call();
  const bool has_shared = !call || !(call->trait_ident == trait_ident) || !contains;
  return {has_shared, has_shared && contains};
}

namespace {

// `TY: quenzel::core::fmt::TRAIT`, kept as tokens: the impl header is all
// it goes into.
TokenStream predicate(const lang::SyntaxType& ty, lang::Str trait_name) {
  return lang::quote("#ty: quenzel::core::fmt::#tr", {{"ty", ty}, {"tr", lang::format_identifier(trait_name)}});
}

}  // namespace

lang::Vec<TokenStream> Expansion::generate_bounds() const {
  const SharedInfo info = shared_attr_info();
  lang::Vec<TokenStream> out;
  auto add_format = [&](const FmtAttribute& format) {
    for (const FmtAttribute::BoundedType& b : format.bounded_types(fields))
      if (contains_generics(*b.ty, type_params)) out.push_back(predicate(*b.ty, b.trait_name));
  };
  if (const lang::Optional<FmtAttribute>& own = attrs.common.fmt) {
    add_format(*own);
    for (const lang::WherePredicate& p : attrs.common.bounds.predicates) out.push_back(lang::to_token_stream(p));
    if (info.wrapping) add_format(*shared_attr);
  } else {
    if ((info.wrapping || !info.has_shared) && !fields.empty()) {
      const lang::SyntaxType& first = fields.fields.front().ty;
      if (contains_generics(first, type_params)) out.push_back(predicate(first, trait_ident.text()));
    }
    if (info.has_shared) add_format(*shared_attr);
  }
  return out;
}

// ---------------------------------------------------------------- body

namespace {

// The arguments of a generated `write!` or `format_args!`: the format as
// written, then the extra pointer arguments, a comma between the two
// unless the format already ends in one.
TokenStream call_args(const FmtAttribute& format, const lang::Vec<TokenStream>& derefs) {
  TokenStream out;
  format.to_tokens(out);
  if (!(format.comma && format.args.empty())) out.push(lang::Punct(',', lang::Spacing::Alone));
  for (std::size_t i = 0; i < derefs.size(); ++i) {
    if (i) out.push(lang::Punct(',', lang::Spacing::Alone));
    out.append(derefs[i]);
  }
  return out;
}

// Calling the trait directly passes on the caller's formatter with its width, precision and flags,
// which a nested `write!` would not apply to the argument.
TokenStream delegate(const TransparentCall& call) {
  return lang::quote("quenzel::core::fmt::#tr::fmt(#expr, __quenzel_f)",
                     {{"tr", call.trait_ident}, {"expr", call.expr}});
}

// The fields are bound as references, so a `{_0:p}` here would print the address of the reference.
// The extra argument `_0 = *_0` makes it print the field's own pointer.
TokenStream write_call(const FmtAttribute& format, const lang::FieldList& fields) {
  return lang::quote("quenzel::core::write!(__quenzel_f, #args)",
                     {{"args", call_args(format, format.additional_deref_args(fields))}});
}

// A delegation where the format is one bare placeholder, else `write!`.
TokenStream format_body(const FmtAttribute& format, const lang::FieldList& fields) {
  if (lang::Optional<TransparentCall> call = format.transparent_call_on_fields(fields)) return delegate(*call);
  return write_call(format, fields);
}

lang::String attribute_message(lang::Str attribute, lang::Str before, lang::Str after) {
  return utils::concat({before, "`#[", attribute, "(\"...\", ...)]`", after});
}

}  // namespace

SyntaxResult<TokenStream> Expansion::generate_body() const {
  const SharedInfo info = shared_attr_info();
  TokenStream body;
  bool wrap = false;
  if (const lang::Optional<FmtAttribute>& own = attrs.common.fmt) {
    if (info.wrapping) {
      body = lang::quote("&quenzel::core::format_args!(#args)",
                         {{"args", call_args(*own, own->additional_deref_args(fields))}});
    } else {
      body = format_body(*own, fields);
    }
    wrap = info.wrapping;
  } else if (info.wrapping || !info.has_shared) {
    if (fields.empty()) {
      lang::String name(ident.unraw());
      if (attrs.rename_all) name = attrs.rename_all->convert_case(name);
      if (info.wrapping)
        body.push(lang::Literal::string(name));
      else
        body = lang::quote("__quenzel_f.write_str(#name)", {{"name", name}});
    } else if (fields.size() == 1) {
      const lang::FieldDefinition& field = fields.fields.front();
      const Ident f = field.ident ? *field.ident : Ident("_0");
      if (info.wrapping)
        body = lang::quote("&quenzel::core::format_args!(#p, #f)",
                           {{"p", trait_name_to_default_placeholder_literal(trait_ident)}, {"f", f}});
      else
        body = lang::quote("quenzel::core::fmt::#tr::fmt(#f, __quenzel_f)", {{"tr", trait_ident}, {"f", f}});
    } else {
      return utils::error_over(fields, attribute_message(trait_name_to_attribute_name(trait_ident),
                                                         "struct or enum variant with more than 1 field must have ",
                                                         " attribute"));
    }
    wrap = info.has_shared;
  } else {
    wrap = true;  // the enum's format is this record's default
  }

  if (!wrap || !shared_attr) return body;
  TokenStream shared = format_body(*shared_attr, fields);
  if (body.empty()) return shared;
  return lang::quote("match #b { _variant => #sh }", {{"b", body}, {"sh", shared}});
}

// ---------------------------------------------------------------- expansion

namespace {

struct Context {
  const ContainerAttributes& attrs;
  const lang::Vec<const Ident*>& type_params;
  const Ident& ident;
  const Ident& trait_ident;
  const Ident& attr_name;
};

struct Expanded {
  lang::Vec<TokenStream> predicates;
  TokenStream body;
};

SyntaxResult<void> expand_struct(const lang::DataStruct& data, const Context& cx, Expanded& out) {
  const Expansion record{cx.attrs, cx.ident, data.fields, cx.type_params, cx.trait_ident, nullptr};
  out.predicates = record.generate_bounds();
  QZ_TRY(body, record.generate_body());
  // The bindings the body sees the fields by: `let x = &self.x;`, `let _0 = &self.0;`.
  static const lang::TokenTemplate binding("let #v = &self.#m;");
  const lang::Vec<Ident> names = fmt_args_idents(data.fields);
  std::size_t index = 0;
  for (const lang::FieldDefinition& field : data.fields) {
    if (field.ident)
      binding.expand_into(out.body, {{"v", names[index]}, {"m", *field.ident}});
    else
      binding.expand_into(out.body, {{"v", names[index]}, {"m", lang::Literal::unsuffixed(index)}});
    ++index;
  }
  out.body.append(std::move(body));
  return {};
}

SyntaxResult<void> expand_union(const lang::DataUnion& data, const Context& cx, Expanded& out) {
  const lang::Optional<FmtAttribute>& format = cx.attrs.common.fmt;
  if (!format)
    return utils::error_over(data.fields, attribute_message(cx.attr_name.text(), "unions must have ", " attribute"));
  for (const lang::WherePredicate& p : cx.attrs.common.bounds.predicates)
    out.predicates.push_back(lang::to_token_stream(p));
  out.body = lang::quote("quenzel::core::write!(__quenzel_f, #fmt)", {{"fmt", *format}});
  return {};
}

// The arm's pattern: `Self::V { a, b }`, `Self::V(_0, _1)` or `Self::V`.
TokenStream variant_pattern(const lang::VariantDefinition& variant) {
  TokenStream pattern = lang::quote("Self::#v", {{"v", variant.ident}});
  // Only a true unit variant stops here. `D {}` and `F()` have no fields either, but keep their
  // delimiters in the pattern.
  if (variant.fields.is_unit()) return pattern;
  TokenStream inner;
  bool first = true;
  for (Ident& name : fmt_args_idents(variant.fields)) {
    if (!first) inner.push(lang::Punct(',', lang::Spacing::Alone));
    inner.push(std::move(name));
    first = false;
  }
  pattern.push(lang::Group(variant.fields.is_named() ? lang::Delimiter::Brace : lang::Delimiter::Parenthesis,
                           std::move(inner)));
  return pattern;
}

SyntaxResult<void> expand_enum(const lang::DataEnum& data, const Context& cx, Expanded& out) {
  const FmtAttribute* shared = cx.attrs.common.fmt ? &*cx.attrs.common.fmt : nullptr;
  if (shared) {
    for (const Placeholder& p : shared->placeholders_by_arg("_variant")) {
      if (!p.has_modifiers && p.trait_name == "Display") continue;
      // From the literal to the last argument: a bare comma after the
      // literal is not part of it.
      const lang::String message = "shared format `_variant` placeholder cannot contain format specifiers";
      return shared->args.empty() ? utils::error_over(shared->lit, message) : utils::error_over(*shared, message);
    }
  }

  TokenStream arms;
  for (const lang::VariantDefinition& variant : data.variants) {
    QZ_TRY(parsed, ContainerAttributes::parse_attrs(variant.attrs, cx.attr_name));
    ContainerAttributes attrs = parsed ? std::move(*parsed).into_inner() : ContainerAttributes{};

    if (!attrs.common.fmt && variant.fields.empty() && cx.attr_name.text() != "display") {
      const lang::Str use[] = {
          "implicit formatting of unit enum variant is supported only for `Display` macro, use `#[",
          cx.attr_name.text(), "(\"...\")]` to explicitly specify the formatting on every variant"};
      if (!shared) return utils::error_over(data.variants, utils::concat({use[0], use[1], use[2], " or the enum"}));
      if (shared->contains_arg("_variant"))
        return SyntaxError::spanned(variant, utils::concat({use[0], use[1], use[2], " when using `{_variant}`"}));
    }
    if (!attrs.rename_all && cx.attrs.rename_all) attrs.rename_all = cx.attrs.rename_all;

    const Expansion record{attrs, variant.ident, variant.fields, cx.type_params, cx.trait_ident, shared};
    QZ_TRY(body, record.generate_body());
    for (TokenStream& p : record.generate_bounds()) out.predicates.push_back(std::move(p));
    lang::quote("#pattern => { #body },", {{"pattern", variant_pattern(variant)}, {"body", body}}).to_tokens(arms);
  }
  if (data.variants.empty())
    out.body = lang::quote("match *self {}");
  else
    out.body = lang::quote("match self { #arms }", {{"arms", arms}});
  return {};
}

}  // namespace

SyntaxResult<TokenStream> expand(const lang::ItemDefinition& input, lang::Str trait_name) {
  trait_name = normalize_trait_name(trait_name);
  if (trait_name.empty()) return SyntaxError(lang::Span::call_site(), "not a formatting trait");
  const Ident attr_name = lang::format_identifier(trait_name_to_attribute_name(trait_name));

  QZ_TRY(parsed, ContainerAttributes::parse_attrs(input.attrs, attr_name));
  const ContainerAttributes attrs = parsed ? std::move(*parsed).into_inner() : ContainerAttributes{};
  const Ident trait_ident = lang::format_identifier(trait_name);

  lang::Vec<const Ident*> type_params;
  for (const lang::TypeParam* p : input.generics.type_params()) type_params.push_back(&p->ident);

  const Context cx{attrs, type_params, input.ident, trait_ident, attr_name};
  Expanded expanded;
  if (const lang::DataStruct* s = input.data.as_struct())
    QZ_CHECK(expand_struct(*s, cx, expanded));
  else if (const lang::DataEnum* e = input.data.as_enum())
    QZ_CHECK(expand_enum(*e, cx, expanded));
  else
    QZ_CHECK(expand_union(*input.data.as_union(), cx, expanded));

  // The item's own where clause as written, then the predicates it needs.
  const lang::SplitGenerics split = input.generics.split_for_impl();
  TokenStream where_clause;
  split.where_clause.to_tokens(where_clause);
  const lang::WhereClause* own = input.generics.where_clause ? &*input.generics.where_clause : nullptr;
  bool comma_due = own && !own->predicates.empty() && !own->predicates.has_trailing();
  for (TokenStream& p : expanded.predicates) {
    if (where_clause.empty()) where_clause.push(Ident("where"));
    if (comma_due) where_clause.push(lang::Punct(',', lang::Spacing::Alone));
    where_clause.append(std::move(p));
    comma_due = true;
  }
  return lang::quote(
      "#[allow(deprecated)] #[allow(unreachable_code)] #[automatically_derived] "
      "impl #ig quenzel::core::fmt::#tr for #ident #tg #where_clause { "
      "  fn fmt(&self, __quenzel_f: &mut quenzel::core::fmt::Formatter<'_>) -> quenzel::core::fmt::Result { #body } "
      "}",
      {{"ig", split.impl_generics},
       {"tr", trait_ident},
       {"ident", input.ident},
       {"tg", split.type_generics},
       {"where_clause", where_clause},
       {"body", expanded.body}});
}

}  // namespace display
}  // namespace quenzel::fmt
