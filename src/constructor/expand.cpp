#include "src/constructor/expand.hpp"

#include "lang/panic.hpp"
#include "lang/quote.hpp"
#include "src/utils/fields.hpp"

namespace quenzel::constructor {

std::pair<lang::TokenStream, lang::Vec<lang::Ident>> struct_body(
    const lang::Ident& ident, lang::Slice<const lang::FieldDefinition*> fields) {
  lang::Vec<lang::Ident> params;
  params.reserve(fields.size());
  for (const lang::Ident* id : utils::field_idents(fields)) params.push_back(*id);
  // Written out in full (`a: a`), not in shorthand.
  static const lang::TokenTemplate body("#ident { #(#params: #params),* }");
  return {body.expand({{"ident", ident}, {"params", params}}), std::move(params)};
}

std::pair<lang::TokenStream, lang::Vec<lang::Ident>> tuple_body(
    const lang::Ident& ident, lang::Slice<const lang::FieldDefinition*> fields) {
  lang::Vec<lang::Ident> params = utils::numbered_vars(fields.size(), "");
  static const lang::TokenTemplate body("#ident(#(#params),*)");
  return {body.expand({{"ident", ident}, {"params", params}}), std::move(params)};
}

namespace {

// Lint attributes of the item that the impl must honour too: exactly the
// one-identifier paths `allow` and `expect`, in any argument form.
lang::Vec<const lang::SyntaxAttribute*> copied_attributes(const lang::ItemDefinition& input) {
  lang::Vec<const lang::SyntaxAttribute*> out;
  for (const lang::SyntaxAttribute& attr : input.attrs)
    if (attr.path.is_ident("allow") || attr.path.is_ident("expect")) out.push_back(&attr);
  return out;
}

}  // namespace

lang::TokenStream expand(const lang::ItemDefinition& input, lang::Str) {
  const lang::SplitGenerics split = input.generics.split_for_impl();
  const lang::DataStruct* data = input.data.as_struct();
  if (!data) lang::panic("Only structs can derive a constructor");

  utils::FieldRefs fields;
  std::pair<lang::TokenStream, lang::Vec<lang::Ident>> body;
  switch (data->fields.kind) {
    case lang::FieldList::Named:
      fields = utils::named_to_vec(data->fields);
      body = struct_body(input.ident, fields);
      break;
    case lang::FieldList::Unnamed:
      fields = utils::unnamed_to_vec(data->fields);
      body = tuple_body(input.ident, fields);
      break;
    case lang::FieldList::Unit:
      body = struct_body(input.ident, fields);
      break;
  }
  const lang::Vec<const lang::SyntaxAttribute*> attrs = copied_attributes(input);
  const lang::Vec<const lang::SyntaxType*> types = utils::get_field_types(fields);

  // Built once per process, as a TokenTemplate only points at its compiled form.
  static const lang::TokenTemplate impl(
      "#[allow(deprecated)]"
      "#[allow(missing_docs)]"
      "#[allow(unreachable_code)]"
      "#(#attrs)* "
      "#[automatically_derived]"
      "impl #ig #ident #tg #where_clause {"
      "  #[inline]"
      "  pub const fn new(#(#params: #types),*) -> #ident #tg { #body }"
      "}");
  return impl.expand(
      {{"attrs", attrs},
       {"ig", split.impl_generics},
       {"ident", input.ident},
       {"tg", split.type_generics},
       {"where_clause", split.where_clause},
       {"params", body.second},
       {"types", types},
       {"body", body.first}});
}

}  // namespace quenzel::constructor
