// `#[derive(Unwrap)]`: `unwrap_*` methods per enabled variant of an enum,
// with `_ref` and `_mut` forms on request, panicking on any other variant.
#pragma once

#include "lang/string.hpp"
#include "lang/syntax/item.hpp"
#include "lang/vec.hpp"

namespace quenzel::lang {
class TokenTemplate;
}
namespace quenzel::utils {
struct State;
}

namespace quenzel::unwrap {

lang::SyntaxResult<lang::TokenStream> expand(const lang::ItemDefinition& input, lang::Str trait_name);

// How a variant's fields are matched and returned.
struct FieldInfo {
  lang::TokenStream pattern;  // after `Enum::Variant`: `(field_0, ...)`, or nothing
  lang::TokenStream value;    // `(field_0, ...)`, or `()`
  lang::Vec<const lang::SyntaxType*> types;
};

// Named fields end the call in the panic "cannot unwrap anonymous records".
FieldInfo get_field_info(const lang::FieldList& fields);

// Every variant of the enum, enabled or not, as the failure arms match it:
// its identifier and what follows it (`(..)`, `{ .. }` or nothing). Made
// once per call, for the arms of every method.
struct VariantPatterns {
  lang::Vec<const lang::Ident*> idents;
  lang::Vec<lang::TokenStream> rests;
  // `(Variant)` for each, the argument of a `stringify!`: made only when
  // asked for.
  lang::Vec<lang::Group> stringified;
};
VariantPatterns variant_patterns(const utils::State& state, bool stringified = false);

// `(name)`, the argument of a `stringify!`.
lang::Group stringify_argument(const lang::Ident& name);

// `match val { ... }` with one panicking arm per variant of the enum.
lang::TokenStream failed_block(const utils::State& state, const lang::Ident& enum_ident, const lang::Ident& method);
lang::TokenStream failed_block(const VariantPatterns& variants, const lang::Ident& enum_ident,
                               const lang::Ident& method);

// What `Unwrap` and `TryUnwrap` differ in; both generate one inherent impl
// with up to three methods per enabled variant from it.
struct Family {
  lang::Str attr;           // `unwrap`, `try_unwrap`
  lang::Str struct_panic;   // for a struct
  lang::Str method_prefix;  // `unwrap_`, `try_unwrap_`
  lang::Str docs[3];        // owned, `_ref`, `_mut`; `{}` is `Enum::Variant`
  // With #doc, #name, #recv, #prefix (`&`, `&mut` or nothing), #types,
  // #e, #v, #pat, #ret and #failed.
  const lang::TokenTemplate& method;
  lang::TokenStream (*failed_block)(const VariantPatterns&, const lang::Ident&, const lang::Ident&);
  bool stringified;  // the failure block needs `VariantPatterns::stringified`
};

lang::SyntaxResult<lang::TokenStream> expand_family(const lang::ItemDefinition& input, lang::Str trait_name,
                                                    const Family& family);

}  // namespace quenzel::unwrap
