#include "src/into/expand.hpp"

#include "lang/optional.hpp"
#include "lang/quote.hpp"
#include "lang/string.hpp"
#include "src/utils/fields_ext.hpp"
#include "src/utils/replace_self.hpp"

namespace quenzel::into {

using lang::Ident;
using lang::SyntaxResult;
using lang::SyntaxType;
using lang::TokenStream;

// The generated code's pieces, shared by every call (see shared_templates).
struct Templates {
  // `(A, B)` in the target and the body: one parenthesis group without a
  // trailing comma, so one element gives `(A)` and none `()`.
  lang::TokenTemplate impl{
      "#[allow(clippy::unused_unit)] #[allow(deprecated)] #[automatically_derived] "
      "impl #ig quenzel::core::convert::From<#lx #ident #tg> for (#(#lx #elems),*) #where_clause { "
      "  #[inline] fn from(value: #lx #ident #tg) -> Self { (#(#convs),*) } "
      "}"};
  lang::TokenTemplate conversion{"<#rx #ty as quenzel::core::convert::From<_>>::from(#rx value . #member)"};
  // The reference in the source and target types (with the lifetime) and
  // in the body (without it), for `owned`, `ref` and `ref_mut`.
  TokenStream with_lifetime[3]{TokenStream{}, lang::quote("&'__quenzel_into"), lang::quote("&'__quenzel_into mut")};
  TokenStream without_lifetime[3]{TokenStream{}, lang::quote("&"), lang::quote("& mut")};
};

// Built once per process: a TokenTemplate only points at its compiled
// template, and the streams hold punctuation and short identifiers, whose
// copies share nothing; so every call and thread shares them.
const Templates& shared_templates() {
  static const Templates templates;
  return templates;
}

SyntaxResult<TokenStream> Expansion::expand() const { return expand(shared_templates()); }

SyntaxResult<TokenStream> Expansion::expand(const Templates& t) const {
  lang::Vec<TokenStream> members;
  lang::Vec<const SyntaxType*> field_types;
  members.reserve(fields.size());
  field_types.reserve(fields.size());
  for (const auto& [index, field] : fields) {
    members.push_back(field->ident ? lang::to_token_stream(*field->ident)
                                   : TokenStream{lang::Literal::unsuffixed(index)});
    field_types.push_back(&field->ty);
  }
  const lang::TypeGenerics type_generics = generics->split_for_impl().type_generics;

  TokenStream out;
  lang::Optional<lang::ItemGenerics> with_into_lifetime;  // built for the first reference kind
  const Conversions* const kinds[3] = {&conversions.owned, &conversions.ref_, &conversions.ref_mut};
  for (std::size_t k = 0; k < 3; ++k) {
    const Conversions& kind = *kinds[k];
    if (kind.empty()) continue;
    const lang::ItemGenerics* impl_generics = generics;
    if (k > 0) {
      if (!with_into_lifetime) {
        with_into_lifetime.emplace(*generics);
        with_into_lifetime->push_param(lang::LifetimeParam(lang::Lifetime("__quenzel_into")));
      }
      impl_generics = &*with_into_lifetime;
    }
    const lang::SplitGenerics split = impl_generics->split_for_impl();
    const TokenStream ig = lang::to_token_stream(split.impl_generics);
    const TokenStream where_clause = lang::to_token_stream(split.where_clause);

    auto emit = [&](const lang::Vec<const SyntaxType*>& elems) {
      lang::Vec<TokenStream> convs;
      const std::size_t m = elems.size() < members.size() ? elems.size() : members.size();
      convs.reserve(m);
      for (std::size_t i = 0; i < m; ++i)
        convs.push_back(t.conversion.expand(
            {{"rx", t.without_lifetime[k]}, {"ty", *elems[i]}, {"member", members[i]}}));
      t.impl.expand_into(out, {{"ig", ig},
                               {"lx", t.with_lifetime[k]},
                               {"ident", *ident},
                               {"tg", type_generics},
                               {"elems", elems},
                               {"where_clause", where_clause},
                               {"convs", convs}});
    };

    if (kind.top_level) emit(field_types);
    for (const SyntaxType& target : kind.target_types) {
      QZ_TRY(yielded, utils::fields_ext::FieldsExt::validate_type(field_types, target));
      lang::Vec<const SyntaxType*> elems;
      // A lone field converts into the listed type whole: split into its
      // elements, a tuple would pair them with the one field.
      if (fields.size() == 1 && yielded.size() > 1) {
        elems.push_back(&target);
      } else {
        elems.reserve(yielded.size());
        for (const SyntaxType& ty : yielded) elems.push_back(&ty);
      }
      emit(elems);
    }
  }
  return out;
}

SyntaxResult<TokenStream> expand(const lang::ItemDefinition& original, lang::Str) {
  using utils::replace_self::DeriveInputExt;
  lang::Optional<lang::ItemDefinition> replaced;
  if (DeriveInputExt::names_self(original)) replaced.emplace(DeriveInputExt::replace_self_type(original));
  const lang::ItemDefinition& input = replaced ? *replaced : original;
  const Ident into = lang::format_identifier("into");

  if (const auto* data = input.data.as_enum())
    return lang::SyntaxError(data->enum_kw.span(), "`Into` cannot be derived for enums");
  if (const auto* data = input.data.as_union())
    return lang::SyntaxError(data->union_kw.span(), "`Into` cannot be derived for unions");

  const lang::FieldList& fields = input.data.as_struct()->fields;
  const lang::Slice<lang::FieldDefinition> all(fields.fields.items());
  lang::Optional<ConversionsAttribute> whole;
  QZ_CHECK(parse_struct_attrs(whole, input.attrs, into, all));

  lang::Vec<bool> skipped(fields.size(), false);
  lang::Vec<Expansion> records;
  for (std::size_t i = 0; i < all.size(); ++i) {
    lang::Optional<FieldAttribute> attr;
    QZ_CHECK(parse_field_attrs(attr, all[i].attrs, into, all.subspan(i, 1)));
    if (!attr) continue;
    skipped[i] = attr->skip.has_value();
    if (attr->conversions)
      records.push_back({&input.ident, &input.generics, {{i, &all[i]}}, std::move(*attr->conversions)});
  }

  // Without a struct attribute the whole struct converts only when no
  // field asks for a conversion of its own.
  if (!whole && records.empty()) whole = ConversionsAttribute::default_value();
  if (whole) {
    Expansion e{&input.ident, &input.generics, {}, std::move(*whole)};
    for (std::size_t i = 0; i < all.size(); ++i)
      if (!skipped[i]) e.fields.emplace_back(i, &all[i]);
    records.push_back(std::move(e));
  }

  TokenStream out;
  if (records.empty()) return out;
  const Templates& templates = shared_templates();
  for (const Expansion& e : records) {
    QZ_TRY(tokens, e.expand(templates));
    out.append(std::move(tokens));
  }
  return out;
}

}  // namespace quenzel::into
