#include "src/from/expand.hpp"

#include "lang/quote.hpp"
#include "lang/string.hpp"
#include "lang/vec.hpp"
#include "src/from/legacy.hpp"
#include "src/utils/attr/field_conversion.hpp"
#include "src/utils/fields_ext.hpp"
#include "src/utils/text.hpp"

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

// An element callback over a local lambda, which outlives the call.
template <class F>
Expansion::Element element(const F& f) {
  return {[](const void* context, TokenStream& out, const Ident* name, const SyntaxType& ty,
             lang::Optional<std::size_t> index) { (*static_cast<const F*>(context))(out, name, ty, index); },
          &f};
}

}  // namespace

// The generated code's pieces, expanded once per impl or field. The
// templates are compiled once per process (see shared_templates).
struct Templates {
  lang::TokenTemplate impl{
      "#[allow(deprecated)] #[allow(unreachable_code)] #[automatically_derived] "
      "impl #ig quenzel::core::convert::From<#source> for #ident #tg #where_clause { "
      "  #[inline] fn from(value: #source) -> Self { #path #init } "
      "}"};
  lang::TokenTemplate variant_path{"#ident :: #variant"};
  // `(T1, T2)`: one parenthesis group, no trailing comma; `(T1)` for one type.
  lang::TokenTemplate list{"(#(#types),*)"};
  lang::TokenTemplate name{"#name :"};
  lang::TokenTemplate value{"value"};
  lang::TokenTemplate indexed{"value . #i"};
  lang::TokenTemplate converted{"<#ty as quenzel::core::convert::From<#source>>::from(#access),"};
  // A field taken as it is, `name: value.i,` and its shorter forms: one
  // template each, so that an element is one expansion.
  lang::TokenTemplate named_indexed{"#name : value . #i ,"};
  lang::TokenTemplate named_whole{"#name : value ,"};
  lang::TokenTemplate indexed_element{"value . #i ,"};
  lang::TokenTemplate whole_element{"value ,"};

  // `value` or `value.i`.
  void access(TokenStream& out, lang::Optional<std::size_t> index) const {
    if (index)
      indexed.expand_into(out, {{"i", lang::Literal::unsuffixed(*index)}});
    else
      value.expand_into(out);
  }

  // `name: value.i,` or a shorter form: as `name`, `access` and a comma give.
  void plain_element(TokenStream& out, const Ident* field, lang::Optional<std::size_t> index) const {
    if (index) {
      const lang::Literal i = lang::Literal::unsuffixed(*index);
      if (field)
        named_indexed.expand_into(out, {{"name", *field}, {"i", i}});
      else
        indexed_element.expand_into(out, {{"i", i}});
    } else if (field) {
      named_whole.expand_into(out, {{"name", *field}});
    } else {
      whole_element.expand_into(out);
    }
  }

  // `name: <T as quenzel::core::convert::From<S>>::from(value.i),`
  template <class Source>
  void conversion(TokenStream& out, const Ident* field, const SyntaxType& ty, const Source& source,
                  lang::Optional<std::size_t> index) const {
    if (field) name.expand_into(out, {{"name", *field}});
    TokenStream from;
    access(from, index);
    converted.expand_into(out, {{"ty", ty}, {"source", source}, {"access", from}});
  }
};

// Built once per process: a TokenTemplate only points at its compiled
// template, which never changes, so every call and thread shares them.
const Templates& shared_templates() {
  static const Templates templates;
  return templates;
}

namespace {

// Views of the generics, printed where the impl takes them.
struct ImplParts {
  lang::ImplGenerics impl_generics;
  lang::WhereClauseTokens where_clause;
};

ImplParts parts_of(const lang::ItemGenerics& generics) {
  lang::SplitGenerics split = generics.split_for_impl();
  return {split.impl_generics, split.where_clause};
}

// `T: quenzel::core::convert::From<P>`, from one parsed bound whose
// argument is swapped for each parameter.
class ForwardPredicates {
 public:
  ForwardPredicates()
      : bound_(lang::parse_template<lang::TypeParamBound>(
            lang::quote("quenzel::core::convert::From<__FromT0>"))) {}

  lang::WherePredicate make(const SyntaxType& ty, const Ident& param) const {
    lang::TypeParamBound bound = bound_;
    lang::AngleBracketedArgs* args = bound.trait()->path.segments.back().arguments.angle_bracketed();
    args->args[0].v = SyntaxType(lang::TypePath{lang::nullopt, lang::SyntaxPath::from_ident(param)});
    lang::PredicateType predicate;
    predicate.bounded_ty = ty;
    predicate.bounds.push(std::move(bound));
    return lang::WherePredicate(std::move(predicate));
  }

 private:
  lang::TypeParamBound bound_;
};

// What every impl of one record shares.
struct ImplHead {
  const Templates& t;
  const Ident& ident;
  const lang::TypeGenerics& type_generics;
  lang::TemplateValue path;  // the identifier, or `Ident::Variant`
};

// One `From` impl; out of line, as each kind of record makes its own.
TokenStream make_impl(const ImplHead& head, const ImplParts& parts, lang::TemplateValue source,
                      const lang::Optional<lang::Group>& init) {
  return head.t.impl.expand({{"ig", parts.impl_generics},
                             {"source", source},
                             {"ident", head.ident},
                             {"tg", head.type_generics},
                             {"where_clause", parts.where_clause},
                             {"path", head.path},
                             {"init", init}});
}

}  // namespace

lang::Optional<lang::Group> Expansion::expand_fields(const Element& element) const {
  if (fields->is_unit()) return lang::nullopt;
  const bool lone = fields->size() == 1;
  TokenStream elements;
  // `name: value.i,` and more, and a place for the group's own record.
  elements.reserve(fields->size() * 6 + 1);
  std::size_t i = 0;
  for (const lang::FieldDefinition& field : *fields) {
    const Ident* name = field.ident ? &*field.ident : nullptr;
    element.call(element.context, elements, name, field.ty, lone ? lang::nullopt : lang::Optional<std::size_t>(i));
    ++i;
  }
  const auto delimiter = fields->is_named() ? lang::Delimiter::Brace : lang::Delimiter::Parenthesis;
  return fields->delim.make_group(delimiter, std::move(elements));
}

SyntaxResult<TokenStream> Expansion::expand() const { return expand(shared_templates()); }

// `(T1, T2)`, as the `list` template gives it for the field types, built
// as one group: no stream of its own around it.
lang::Group Expansion::field_types() const {
  TokenStream types;
  types.reserve(fields->size() * 8 + 1);
  bool first = true;
  for (const lang::FieldDefinition& field : *fields) {
    if (!first) types.push(lang::Punct(',', lang::Spacing::Alone));
    first = false;
    field.ty.to_tokens(types);
  }
  return lang::Group(lang::Delimiter::Parenthesis, std::move(types));
}

SyntaxResult<TokenStream> Expansion::expand(const Templates& t) const {
  const bool skipped = has_explicit_from || (variant && fields->empty());
  if (attrs ? attrs->is<Skip>() : skipped) return TokenStream{};

  // `Ident` or `Ident::Variant`, with their input spans.
  const TokenStream variant_path =
      variant ? t.variant_path.expand({{"ident", *ident}, {"variant", *variant}}) : TokenStream();
  const lang::TypeGenerics type_generics = generics->split_for_impl().type_generics;
  const ImplHead head{t, *ident, type_generics,
                      variant ? lang::TemplateValue(variant_path) : lang::TemplateValue(*ident)};
  const auto impl_block = [&head](const ImplParts& parts, lang::TemplateValue source,
                                  const lang::Optional<lang::Group>& init) {
    return make_impl(head, parts, source, init);
  };

  if (!attrs || attrs->is<Empty>()) {
    const auto plain = [&t](TokenStream& out, const Ident* name, const SyntaxType&, lang::Optional<std::size_t> index) {
      t.plain_element(out, name, index);
    };
    const lang::Optional<lang::Group> init = expand_fields(element(plain));
    return impl_block(parts_of(*generics), field_types(), init);
  }

  if (attrs->is<Forward>()) {
    lang::Vec<Ident> params;
    lang::Vec<const SyntaxType*> types;
    const auto forwarded = [&](TokenStream& out, const Ident* name, const SyntaxType& ty,
                               lang::Optional<std::size_t> index) {
      params.push_back(lang::format_identifier(utils::numbered("__FromT", params.size())));
      types.push_back(&ty);
      t.conversion(out, name, ty, params.back(), index);
    };
    const lang::Optional<lang::Group> init = expand_fields(element(forwarded));
    lang::ItemGenerics extended = *generics;
    if (!params.empty()) {
      const ForwardPredicates predicates;
      for (std::size_t k = 0; k < params.size(); ++k) {
        extended.push_predicate(predicates.make(*types[k], params[k]));
        extended.push_param(lang::TypeParam(params[k]));
      }
    }
    return impl_block(parts_of(extended), t.list.expand({{"types", params}}), init);
  }

  // A type list: one impl per listed type, converting field by field.
  TokenStream out;
  const ImplParts parts = parts_of(*generics);
  for (const SyntaxType& listed : attrs->get<Types>()->types) {
    QZ_TRY(yielded, utils::fields_ext::FieldsExt::validate_type(*fields, listed));
    // One field converts from the listed type whole, tuple or not.
    lang::Slice<SyntaxType> sources =
        fields->size() == 1 ? lang::Slice<SyntaxType>(&listed, 1) : yielded;
    std::size_t k = 0;
    const auto converted = [&](TokenStream& out, const Ident* name, const SyntaxType& ty,
                               lang::Optional<std::size_t> index) { t.conversion(out, name, ty, sources[k++], index); };
    const lang::Optional<lang::Group> init = expand_fields(element(converted));
    out.append(impl_block(parts, listed, init));
  }
  return out;
}

SyntaxResult<TokenStream> expand(const lang::ItemDefinition& input, lang::Str) {
  const Ident from("from");  // an identifier: no check needed

  if (const auto* data = input.data.as_union())
    return lang::SyntaxError(data->union_kw.span(), "`From` cannot be derived for unions");

  if (const auto* data = input.data.as_struct()) {
    QZ_TRY(attr, Conversion::parse_attrs_with(input.attrs, from, ConsiderLegacySyntax{&data->fields}.types_hook()));
    lang::Optional<FieldConversion> value;
    if (attr) value.emplace(std::move(*attr).into_inner());
    Expansion e{value ? &*value : nullptr, &input.ident, nullptr, &data->fields, &input.generics, false};
    return e.expand(shared_templates());
  }

  const auto& variants = input.data.as_enum()->variants;
  // Every variant's attribute is read before anything is generated, so an
  // error in a late variant is reported whatever the earlier ones give.
  lang::Vec<lang::Optional<FieldConversion>> values;
  values.reserve(variants.size());
  bool has_explicit_from = false;
  for (const lang::VariantDefinition& variant : variants) {
    QZ_TRY(attr, FieldConversion::parse_attrs_with(variant.attrs, from, ConsiderLegacySyntax{&variant.fields}.types_hook()));
    if (attr) {
      values.emplace_back(std::move(*attr).into_inner());
      if (!values.back()->is<Skip>()) has_explicit_from = true;
    } else {
      values.emplace_back();
    }
  }
  TokenStream out;
  if (variants.empty()) return out;
  const Templates& templates = shared_templates();
  for (std::size_t i = 0; i < variants.size(); ++i) {
    const auto& value = values[i];
    Expansion e{value ? &*value : nullptr, &input.ident, &variants[i].ident, &variants[i].fields,
                &input.generics, has_explicit_from};
    QZ_TRY(tokens, e.expand(templates));
    out.append(std::move(tokens));
  }
  return out;
}

}  // namespace quenzel::from
