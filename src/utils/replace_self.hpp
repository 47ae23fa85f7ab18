// A copy of an item definition in which `Self` names the item's own type.
#pragma once

#include "lang/syntax/visit.hpp"

namespace quenzel::utils::replace_self {

// Replaces every path segment `Self` (with whatever arguments it has) by
// the item's identifier and type arguments (`Foo<'a, T, N>`).
class Visitor : public lang::SyntaxRewriter {
 public:
  explicit Visitor(const lang::ItemDefinition& input);

  void visit_path_segment(lang::PathSegment& node) override;

  lang::PathSegment self_segment;
};

struct DeriveInputExt {
  // Rewrites the generics (parameters and where clause) and the field types;
  // attributes, identifiers and discriminants stay as written. `input` is
  // not changed.
  static lang::ItemDefinition replace_self_type(const lang::ItemDefinition& input);
  // Whether replace_self_type would change anything: most items never name
  // `Self`, and then need no copy.
  static bool names_self(const lang::ItemDefinition& input);
};

}  // namespace quenzel::utils::replace_self
