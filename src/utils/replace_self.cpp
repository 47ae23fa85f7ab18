/*
 * Replaces the path segment `Self` in a copy of an item, or reports whether one occurs. Two
 * visitors override the same hook, one rewriting and one only setting a flag, and both are led
 * through the generics and then the field types of a struct, of each enum variant or of a union.
 * Since names_self answers for replace_self_type, the two walks must cover the same places.
 */
#include "src/utils/replace_self.hpp"

namespace quenzel::utils::replace_self {

// The segment is printed from the identifier and the type generics and read back, so for `struct
// W<T: Copy>` it is `W<T>`, without the bound.
Visitor::Visitor(const lang::ItemDefinition& input) {
  lang::TokenStream tokens;
  input.ident.to_tokens(tokens);
  input.generics.split_for_impl().type_generics.to_tokens(tokens);
  self_segment = lang::parse_template<lang::PathSegment>(tokens);
}

void Visitor::visit_path_segment(lang::PathSegment& node) {
  if (node.ident == "Self") {
    // Just this segment changes, so in a struct `A` the path `Self::Assoc` becomes `A::Assoc`.
    node = self_segment;
    return;
  }
  // Other segments can hold `Self` in their arguments, as in `Box<Self>`.
  visit_path_arguments(node.arguments);
}

namespace {

// Finds a path segment `Self` where Visitor would replace one.
class SelfFinder : public lang::SyntaxVisitor {
 public:
  void visit_path_segment(const lang::PathSegment& node) override {
    if (node.ident == "Self") {
      found = true;
      return;
    }
    visit_path_arguments(node.arguments);
  }

  bool found = false;
};

}  // namespace

bool DeriveInputExt::names_self(const lang::ItemDefinition& input) {
  SelfFinder finder;
  finder.visit_generics(input.generics);
  auto visit_fields = [&finder](const lang::FieldList& fields) {
    for (const lang::FieldDefinition& field : fields) finder.visit_type(field.ty);
  };
  if (const auto* s = input.data.as_struct()) {
    visit_fields(s->fields);
  } else if (const auto* e = input.data.as_enum()) {
    for (const lang::VariantDefinition& variant : e->variants) visit_fields(variant.fields);
  } else if (const auto* u = input.data.as_union()) {
    visit_fields(u->fields);
  }
  return finder.found;
}

lang::ItemDefinition DeriveInputExt::replace_self_type(const lang::ItemDefinition& input) {
  lang::ItemDefinition copy = input;
  Visitor visitor(copy);
  visitor.visit_generics(copy.generics);
  auto visit_fields = [&visitor](lang::FieldList& fields) {
    for (lang::FieldDefinition& field : fields) visitor.visit_type(field.ty);
  };
  if (auto* s = copy.data.as_struct()) {
    visit_fields(s->fields);
  } else if (auto* e = copy.data.as_enum()) {
    for (lang::VariantDefinition& variant : e->variants) visit_fields(variant.fields);
  } else if (auto* u = copy.data.as_union()) {
    visit_fields(u->fields);
  }
  return copy;
}

}  // namespace quenzel::utils::replace_self
