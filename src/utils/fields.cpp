#include "src/utils/fields.hpp"

#include "lang/quote.hpp"
#include "lang/string.hpp"
#include "src/utils/text.hpp"

#include <cassert>

namespace quenzel::utils {

namespace {

// `__{i}`.
lang::Ident numbered_var(std::size_t i) {
  // `__` and digits is always an identifier: written on the stack, without
  // a check.
  char text[2 + 20] = {'_', '_'};
  char digits[20];
  const lang::Str d = lang::write_decimal(i, digits);
  __builtin_memcpy(text + 2, d.data(), d.size());
  return lang::Ident(lang::Str(text, 2 + d.size()));
}

}  // namespace

lang::Vec<lang::Ident> numbered_vars(std::size_t count, lang::Str prefix) {
  lang::Vec<lang::Ident> vars;
  vars.reserve(count);
  if (prefix.empty()) {
    for (std::size_t i = 0; i < count; ++i) vars.push_back(numbered_var(i));
    return vars;
  }
  // Each name written into one buffer, behind `__` and the prefix.
  lang::String name = concat({"__", prefix});
  const std::size_t start = name.size();
  for (std::size_t i = 0; i < count; ++i) {
    name.resize(start);
    lang::append_decimal(name, i);
    // The names differ in their digits only: when the first is an
    // identifier, so are the others, and they need no check of their own.
    vars.push_back(i == 0 ? lang::format_identifier(name) : lang::Ident(name));
  }
  return vars;
}

namespace {

FieldRefs to_vec(const lang::FieldList& fields) {
  FieldRefs out;
  out.reserve(fields.size());
  for (const lang::FieldDefinition& f : fields) out.push_back(&f);
  return out;
}

}  // namespace

FieldRefs named_to_vec(const lang::FieldList& fields) {
  // The assertion rules out the opposite kind instead of demanding this one, so a list that is
  // neither named nor unnamed passes too.
  assert(!fields.is_unnamed());
  return to_vec(fields);
}

FieldRefs unnamed_to_vec(const lang::FieldList& fields) {
  assert(!fields.is_named());
  return to_vec(fields);
}

lang::Vec<const lang::Ident*> field_idents(lang::Slice<const lang::FieldDefinition*> fields) {
  lang::Vec<const lang::Ident*> out;
  out.reserve(fields.size());
  for (const lang::FieldDefinition* f : fields) {
    assert(f->ident);
    out.push_back(&*f->ident);
  }
  return out;
}

FieldTypes get_field_types_iter(lang::Slice<const lang::FieldDefinition*> fields) { return FieldTypes{fields}; }

lang::Vec<const lang::SyntaxType*> get_field_types(lang::Slice<const lang::FieldDefinition*> fields) {
  lang::Vec<const lang::SyntaxType*> out;
  out.reserve(fields.size());
  for (const lang::SyntaxType& ty : get_field_types_iter(fields)) out.push_back(&ty);
  return out;
}

}  // namespace quenzel::utils
