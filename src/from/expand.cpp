#include "src/from/expand.hpp"

#include <string>
#include <vector>

#include "lang/quote.hpp"
#include "src/from/legacy.hpp"
#include "src/utils/attr/conversion.hpp"
#include "src/utils/fields_ext.hpp"

namespace quenzel::from {

using lang::Ident;
using lang::SyntaxResult;
using lang::SyntaxType;
using lang::TokenStream;
using utils::attr::conversion::Conversion;
using utils::attr::field_conversion::Empty;
using utils::attr::field_conversion::Forward;
using utils::attr::field_conversion::Skip;
using utils::attr::field_conversion::Types;

namespace {

// A borrowed type, to interpolate lists of field types without copying them.
struct TypeRef {
  const SyntaxType* ty;
  void to_tokens(TokenStream& out) const { ty->to_tokens(out); }
};

// `(T1, T2)`: one parenthesis group, no trailing comma; `(T1)` for one type.
TokenStream paren_list(const std::vector<TypeRef>& types) {
  return lang::quote("(#(#types),*)", {{"types", types}});
}

// `name:` for a named field, then `value` or `value.i`.
TokenStream member(const Ident* name, std::optional<std::size_t> index) {
  TokenStream out;
  if (name) out.append(lang::quote("#name :", {{"name", *name}}));
  if (index)
    out.append(lang::quote("value . #i", {{"i", lang::Literal::unsuffixed(*index)}}));
  else
    out.append(lang::quote("value"));
  return out;
}

// `Ident` or `Ident::Variant`, with their input spans.
TokenStream constructor_path(const Expansion& e) {
  if (e.variant) return lang::quote("#ident :: #variant", {{"ident", *e.ident}, {"variant", *e.variant}});
  return lang::to_token_stream(*e.ident);
}

struct ImplParts {
  TokenStream impl_generics, where_clause;
};

TokenStream impl_block(const Expansion& e, const ImplParts& parts, const TokenStream& source,
                       const TokenStream& init) {
  return lang::quote(
      "#[allow(deprecated)] #[allow(unreachable_code)] #[automatically_derived] "
      "impl #ig quenzel::core::convert::From<#source> for #ident #tg #where_clause { "
      "  #[inline] fn from(value: #source) -> Self { #path #init } "
      "}",
      {{"ig", parts.impl_generics},
       {"source", source},
       {"ident", *e.ident},
       {"tg", e.generics->split_for_impl().type_generics},
       {"where_clause", parts.where_clause},
       {"path", constructor_path(e)},
       {"init", init}});
}

ImplParts own_parts(const lang::ItemGenerics& generics) {
  lang::SplitGenerics split = generics.split_for_impl();
  return {lang::to_token_stream(split.impl_generics), lang::to_token_stream(split.where_clause)};
}

// `<T as quenzel::core::convert::From<S>>::from(member),`
TokenStream converted(const Ident* name, const SyntaxType& ty, const TokenStream& source,
                      std::optional<std::size_t> index) {
  TokenStream access = member(nullptr, index);
  TokenStream out;
  if (name) out.append(lang::quote("#name :", {{"name", *name}}));
  out.append(lang::quote("<#ty as quenzel::core::convert::From<#source>>::from(#access),",
                         {{"ty", ty}, {"source", source}, {"access", access}}));
  return out;
}

}  // namespace

TokenStream Expansion::expand_fields(const Element& element) const {
  if (fields->is_unit()) return {};
  const bool lone = fields->size() == 1;
  TokenStream elements;
  std::size_t i = 0;
  for (const lang::FieldDefinition& field : *fields) {
    const Ident* name = field.ident ? &*field.ident : nullptr;
    elements.append(element(name, field.ty, lone ? std::nullopt : std::optional<std::size_t>(i)));
    ++i;
  }
  const auto delimiter = fields->is_named() ? lang::Delimiter::Brace : lang::Delimiter::Parenthesis;
  return TokenStream{fields->delim.make_group(delimiter, std::move(elements))};
}

SyntaxResult<TokenStream> Expansion::expand() const {
  std::vector<TypeRef> field_types;
  field_types.reserve(fields->size());
  for (const lang::FieldDefinition& field : *fields) field_types.push_back({&field.ty});

  const bool skipped = has_explicit_from || (variant && fields->empty());

  auto plain = [&]() -> TokenStream {
    TokenStream init = expand_fields([](const Ident* name, const SyntaxType&, std::optional<std::size_t> index) {
      TokenStream out = member(name, index);
      out.append(lang::quote(","));
      return out;
    });
    return impl_block(*this, own_parts(*generics), paren_list(field_types), init);
  };

  if (!attrs) return skipped ? TokenStream{} : plain();
  if (attrs->is<Skip>()) return TokenStream{};
  if (attrs->is<Empty>()) return plain();

  if (attrs->is<Forward>()) {
    std::vector<Ident> params;
    TokenStream init = expand_fields(
        [&params](const Ident* name, const SyntaxType& ty, std::optional<std::size_t> index) {
          params.push_back(lang::format_identifier("__FromT" + std::to_string(params.size())));
          return converted(name, ty, lang::to_token_stream(params.back()), index);
        });
    lang::ItemGenerics extended = *generics;
    for (std::size_t k = 0; k < params.size(); ++k) {
      extended.push_predicate(lang::parse_template<lang::WherePredicate>(
          lang::quote("#ty: quenzel::core::convert::From<#param>",
                      {{"ty", *field_types[k].ty}, {"param", params[k]}})));
      extended.push_param(lang::TypeParam(params[k]));
    }
    TokenStream source = lang::quote("(#(#params),*)", {{"params", params}});
    return impl_block(*this, own_parts(extended), source, init);
  }

  // A type list: one impl per listed type, converting field by field.
  TokenStream out;
  const ImplParts parts = own_parts(*generics);
  for (const SyntaxType& listed : attrs->get<Types>()->types) {
    QZ_TRY(yielded, utils::fields_ext::FieldsExt::validate_type(*fields, listed));
    // One field converts from the listed type whole, tuple or not.
    std::span<const SyntaxType> sources =
        fields->size() == 1 ? std::span<const SyntaxType>(&listed, 1) : yielded;
    std::size_t k = 0;
    TokenStream init = expand_fields(
        [&](const Ident* name, const SyntaxType& ty, std::optional<std::size_t> index) {
          return converted(name, ty, lang::to_token_stream(sources[k++]), index);
        });
    out.append(impl_block(*this, parts, lang::to_token_stream(listed), init));
  }
  return out;
}

SyntaxResult<TokenStream> expand(const lang::ItemDefinition& input, std::string_view) {
  const Ident from = lang::format_identifier("from");

  if (const auto* data = input.data.as_union())
    return lang::SyntaxError(data->union_kw.span(), "`From` cannot be derived for unions");

  if (const auto* data = input.data.as_struct()) {
    QZ_TRY(attr, Conversion::parse_attrs_with(input.attrs, from, ConsiderLegacySyntax{&data->fields}));
    std::optional<FieldConversion> value;
    if (attr) value.emplace(std::move(*attr).into_inner());
    Expansion e{value ? &*value : nullptr, &input.ident, nullptr, &data->fields, &input.generics, false};
    return e.expand();
  }

  const auto& variants = input.data.as_enum()->variants;
  // Every variant's attribute is read before anything is generated, so an
  // error in a late variant is reported whatever the earlier ones give.
  std::vector<std::optional<FieldConversion>> values;
  values.reserve(variants.size());
  bool has_explicit_from = false;
  for (const lang::VariantDefinition& variant : variants) {
    QZ_TRY(attr, FieldConversion::parse_attrs_with(variant.attrs, from, ConsiderLegacySyntax{&variant.fields}));
    if (attr) {
      values.emplace_back(std::move(*attr).into_inner());
      if (!values.back()->is<Skip>()) has_explicit_from = true;
    } else {
      values.emplace_back();
    }
  }
  TokenStream out;
  for (std::size_t i = 0; i < variants.size(); ++i) {
    const auto& value = values[i];
    Expansion e{value ? &*value : nullptr, &input.ident, &variants[i].ident, &variants[i].fields,
                &input.generics, has_explicit_from};
    QZ_TRY(tokens, e.expand());
    out.append(std::move(tokens));
  }
  return out;
}

}  // namespace quenzel::from
