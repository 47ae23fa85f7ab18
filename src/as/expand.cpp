#include "src/as/expand.hpp"

#include "lang/quote.hpp"
#include "lang/string.hpp"
#include "lang/vec.hpp"
#include "src/utils/attr/field_conversion.hpp"
#include "src/utils/generics_search.hpp"
#include "src/utils/text.hpp"

namespace quenzel::as {

using lang::Ident;
using lang::SyntaxError;
using lang::SyntaxResult;
using lang::SyntaxType;
using lang::TokenStream;
using utils::attr::field_conversion::FieldConversion;
using utils::attr::field_conversion::Forward;
using utils::attr::field_conversion::Skip;
using utils::attr::field_conversion::Types;
using utils::spanning::Spanning;

// The generated code's pieces, shared by every call (see shared_templates).
struct Templates {
  lang::TokenTemplate impl{
      "#[allow(deprecated)] #[allow(unreachable_code)] #[automatically_derived] "
      "impl #ig #tr for #ident #tg #where_clause { "
      "  #[inline] fn #method(& #mut self) -> & #mut #rt { #body } "
      "}"};
  lang::TokenTemplate trait_path{"quenzel::core::convert::#trait_ident<#rt>"};
  lang::TokenTemplate field_ref{"& #mut self . #member"};
  lang::TokenTemplate forwarded{"<#ft as #tr>::#method(#fr)"};
  // With both types concrete, the `&&` receiver leaves it to method lookup in the generated code
  // which `__extract_ref` applies.
  lang::TokenTemplate specialized{
      "use quenzel::__private::ExtractRef as _; "
      "let conv = <quenzel::__private::Conv<& #mut #ft, #rt> as quenzel::core::default::Default>::default(); "
      "(&&conv).__extract_ref(#fr)"};
};

// Built once per process: a TokenTemplate only points at its compiled
// template, which never changes, so every call and thread shares them.
const Templates& shared_templates() {
  static const Templates templates;
  return templates;
}

void Expansion::to_tokens(TokenStream& out) const { to_tokens(out, shared_templates()); }

void Expansion::to_tokens(TokenStream& out, const Templates& t) const {
  const SyntaxType& ft = field.ty;
  TokenStream member;
  if (field.ident)
    field.ident->to_tokens(member);
  else
    member.push(lang::Literal::unsuffixed(field_index));
  const TokenStream fr = t.field_ref.expand({{"mut", mut_token}, {"member", member}});

  const utils::generics_search::GenericsSearch search = utils::generics_search::GenericsSearch::from(generics);
  const bool field_is_generic = search.any_in(ft);
  const bool forward = conversions && conversions->is<Forward>();

  // The forward target `__AsT`, a type of its own so that every target reads alike.
  const Ident forward_ident("__AsT");
  lang::Optional<SyntaxType> forward_target;
  lang::Vec<const SyntaxType*> targets;
  if (!conversions) {
    targets.push_back(&ft);
  } else if (forward) {
    forward_target.emplace(lang::TypePath{lang::nullopt, lang::SyntaxPath::from_ident(forward_ident)});
    targets.push_back(&*forward_target);
  } else {
    for (const SyntaxType& listed : conversions->get<Types>()->types) targets.push_back(&listed);
  }

  const lang::TypeGenerics type_generics = generics.split_for_impl().type_generics;
  for (const SyntaxType* rt : targets) {
    // Generic types cannot be told apart before monomorphisation, so they
    // forward; concrete ones let `Conv` find out whether they are the same.
    ImplKind kind = ImplKind::Specialized;
    if (forward)
      kind = ImplKind::Forwarded;
    else if (ft == *rt)
      kind = ImplKind::Direct;
    else if (field_is_generic || search.any_in(*rt))
      kind = ImplKind::Forwarded;
    const TokenStream tr = t.trait_path.expand({{"trait_ident", trait_ident}, {"rt", *rt}});

    TokenStream body;
    switch (kind) {
      case ImplKind::Direct: body = fr; break;
      case ImplKind::Forwarded:
        body = t.forwarded.expand({{"ft", ft}, {"tr", tr}, {"method", method_ident}, {"fr", fr}});
        break;
      case ImplKind::Specialized:
        body = t.specialized.expand({{"mut", mut_token}, {"ft", ft}, {"rt", *rt}, {"fr", fr}});
        break;
    }

    auto emit = [&](const lang::ItemGenerics& impl_generics) {
      const lang::SplitGenerics split = impl_generics.split_for_impl();
      t.impl.expand_into(out, {{"ig", split.impl_generics},
                               {"tr", tr},
                               {"ident", ident},
                               {"tg", type_generics},
                               {"where_clause", split.where_clause},
                               {"method", method_ident},
                               {"mut", mut_token},
                               {"rt", *rt},
                               {"body", body}});
    };
    if (kind != ImplKind::Forwarded) {
      emit(generics);
      continue;
    }
    lang::ItemGenerics extended = generics;
    lang::PredicateType predicate;
    predicate.bounded_ty = ft;
    predicate.bounds.push(lang::parse_template<lang::TypeParamBound>(tr));
    extended.push_predicate(lang::WherePredicate(std::move(predicate)));
    if (forward)
      extended.push_param(lang::parse_template<lang::GenericParam>(
          lang::quote("#t: ?quenzel::core::marker::Sized", {{"t", forward_ident}})));
    emit(extended);
  }
}

namespace {

// "`#[name(...)]` ..." with the attribute name filled in.
lang::String attribute_message(const Ident& name, const lang::String& inner, const lang::String& rest) {
  return utils::concat({"`#[", name.text(), inner, "]` ", rest});
}

}  // namespace

SyntaxResult<TokenStream> expand(const lang::ItemDefinition& input, const Context& context) {
  const Ident& name = context.method_ident;

  if (const auto* data = input.data.as_enum())
    return SyntaxError(data->enum_kw.span(),
                       utils::concat({"`", context.trait_ident.text(), "` cannot be derived for enums"}));
  if (const auto* data = input.data.as_union())
    return SyntaxError(data->union_kw.span(),
                       utils::concat({"`", context.trait_ident.text(), "` cannot be derived for unions"}));

  const lang::DataStruct& data = *input.data.as_struct();
  const lang::FieldList& fields = data.fields;

  // The values the records borrow; reserved up front so that they stay put.
  lang::Vec<Conversion> values;
  lang::Vec<Expansion> records;
  auto record = [&](std::size_t index, const lang::FieldDefinition& field, const Conversion* conversions) {
    records.push_back(Expansion{context.trait_ident, context.method_ident, context.mut_token, input.ident,
                                input.generics, field, index, conversions});
  };

  QZ_TRY(container, Conversion::parse_attrs(input.attrs, name));
  if (container) {
    if (fields.size() != 1) {
      const lang::String message =
          attribute_message(name, "(...)", "attribute can only be placed on structs with exactly one field");
      if (fields.empty()) return SyntaxError(data.struct_kw.span(), message);
      return utils::error_over(fields, message);
    }
    const lang::FieldDefinition& field = *fields.begin();
    QZ_TRY(field_attr, FieldConversion::parse_attrs(field.attrs, name));
    if (field_attr)
      return utils::error_over(field,
                               attribute_message(name, "(...)", "cannot be placed on both struct and its field"));
    values.push_back(std::move(*container).into_inner());
    record(0, field, &values.back());
  } else {
    lang::Vec<lang::Optional<Spanning<FieldConversion>>> field_attrs;
    field_attrs.reserve(fields.size());
    for (const lang::FieldDefinition& field : fields) {
      QZ_TRY(attr, FieldConversion::parse_attrs(field.attrs, name));
      field_attrs.push_back(std::move(attr));
    }
    const Spanning<FieldConversion>* first_skip = nullptr;
    bool only_skips = true;
    for (const auto& attr : field_attrs) {
      if (!attr) continue;
      if (!(*attr)->is<Skip>())
        only_skips = false;
      else if (!first_skip)
        first_skip = &*attr;
    }
    if (!only_skips && first_skip)
      return SyntaxError(first_skip->span(),
                         attribute_message(name, utils::concat({"(", (*first_skip)->get<Skip>()->name(), ")"}),
                                           utils::concat({"cannot be used in the same struct with other `#[",
                                                          name.text(), "(...)]` attributes"})));
    values.reserve(fields.size());
    std::size_t index = 0;
    for (const lang::FieldDefinition& field : fields) {
      const auto& attr = field_attrs[index];
      if (only_skips) {
        if (!attr) record(index, field, nullptr);
      } else if (attr) {
        lang::Optional<Conversion> conversion = (*attr)->to_conversion();
        const Conversion* conversions = nullptr;
        if (conversion) {
          values.push_back(std::move(*conversion));
          conversions = &values.back();
        }
        record(index, field, conversions);
      }
      ++index;
    }
  }

  TokenStream out;
  const Templates& templates = shared_templates();
  for (const Expansion& e : records) e.to_tokens(out, templates);
  return out;
}

}  // namespace quenzel::as
