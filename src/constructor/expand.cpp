#include "src/constructor/expand.hpp"

#include "lang/panic.hpp"
#include "lang/quote.hpp"
#include "src/utils/fields.hpp"

namespace quenzel::constructor {

// The bodies' shapes, which expand writes into its impl directly. Named
// fields are written out in full (`a: a`), not in shorthand.
#define QZ_NAMED_BODY "#ident { #(#params: #params),* }"
#define QZ_TUPLE_BODY "#ident(#(#params),*)"

std::pair<lang::TokenStream, lang::Vec<lang::Ident>> struct_body(
    const lang::Ident& ident, lang::Slice<const lang::FieldDefinition*> fields) {
  lang::Vec<lang::Ident> params;
  params.reserve(fields.size());
  for (const lang::FieldDefinition* field : fields) params.push_back(*field->ident);
  static const lang::TokenTemplate body(QZ_NAMED_BODY);
  return {body.expand({{"ident", ident}, {"params", params}}), std::move(params)};
}

std::pair<lang::TokenStream, lang::Vec<lang::Ident>> tuple_body(
    const lang::Ident& ident, lang::Slice<const lang::FieldDefinition*> fields) {
  lang::Vec<lang::Ident> params = utils::numbered_vars(fields.size(), "");
  static const lang::TokenTemplate body(QZ_TUPLE_BODY);
  return {body.expand({{"ident", ident}, {"params", params}}), std::move(params)};
}

namespace {

// Lint attributes of the item that the impl must honour too: exactly the
// one-identifier paths `allow` and `expect`, in any argument form.
lang::Vec<const lang::SyntaxAttribute*> copied_attributes(const lang::ItemDefinition& input) {
  lang::Vec<const lang::SyntaxAttribute*> out;
  for (const lang::SyntaxAttribute& attr : input.attrs) {
    const lang::Ident* name = attr.path.get_ident();
    if (name && (*name == "allow" || *name == "expect")) out.push_back(&attr);
  }
  return out;
}

}  // namespace

lang::TokenStream expand(const lang::ItemDefinition& input, lang::Str) {
  const lang::SplitGenerics split = input.generics.split_for_impl();
  const lang::DataStruct* data = input.data.as_struct();
  if (!data) lang::panic("Only structs can derive a constructor");

  // Built once per process, as a TokenTemplate only points at its compiled
  // form. The body is written into the impl directly, the same tokens as
  // struct_body's and tuple_body's, without a stream of its own.
#define QZ_CONSTRUCTOR_IMPL(BODY)                                      \
  "#[allow(deprecated)]"                                              \
  "#[allow(missing_docs)]"                                            \
  "#[allow(unreachable_code)]"                                        \
  "#(#attrs)* "                                                       \
  "#[automatically_derived]"                                          \
  "impl #ig #ident #tg #where_clause {"                               \
  "  #[inline]"                                                       \
  "  pub const fn new(#(#params: #types),*) -> #ident #tg { " BODY " }" \
  "}"
  static const lang::TokenTemplate named_impl(QZ_CONSTRUCTOR_IMPL(QZ_NAMED_BODY));
  static const lang::TokenTemplate tuple_impl(QZ_CONSTRUCTOR_IMPL(QZ_TUPLE_BODY));
#undef QZ_CONSTRUCTOR_IMPL
#undef QZ_NAMED_BODY
#undef QZ_TUPLE_BODY

  const lang::Vec<const lang::SyntaxAttribute*> attrs = copied_attributes(input);
  // The fields' own identifiers and types, not copies of them, in arrays
  // on the stack for the usual few fields.
  constexpr std::size_t kOnStack = 16;
  const std::size_t count = data->fields.size();
  const lang::Ident* idents_here[kOnStack];
  const lang::SyntaxType* types_here[kOnStack];
  lang::Vec<const lang::Ident*> idents_heap;
  lang::Vec<const lang::SyntaxType*> types_heap;
  const lang::Ident** idents = idents_here;
  const lang::SyntaxType** types = types_here;
  if (count > kOnStack) {
    idents_heap.resize(count);
    types_heap.resize(count);
    idents = idents_heap.data();
    types = types_heap.data();
  }
  const bool tuple = data->fields.kind == lang::FieldList::Unnamed;
  std::size_t i = 0;
  for (const lang::FieldDefinition& field : data->fields) {
    if (!tuple) idents[i] = &*field.ident;
    types[i++] = &field.ty;
  }
  auto expand_with = [&](const lang::TokenTemplate& impl, const auto& params) {
    return impl.expand({{"attrs", attrs},
                        {"ig", split.impl_generics},
                        {"ident", input.ident},
                        {"tg", split.type_generics},
                        {"where_clause", split.where_clause},
                        {"params", params},
                        {"types", lang::Slice<const lang::SyntaxType*>(types, count)}});
  };
  if (tuple) return expand_with(tuple_impl, utils::numbered_vars(count, ""));
  return expand_with(named_impl, lang::Slice<const lang::Ident*>(idents, count));
}

}  // namespace quenzel::constructor
