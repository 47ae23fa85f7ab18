// The bare attribute `#[name]`, with no arguments at all.
#pragma once

#include "src/utils/attr/parse_multiple.hpp"

namespace quenzel::utils::attr::empty {

struct Empty : ParseMultiple<Empty> {
  // Only the path-only form; the hook is not used and the list's tokens are
  // not looked at. "no attribute arguments allowed here" over the attribute.
  template <class P>
  static SyntaxResult<Empty> parse_attr_with(const SyntaxAttribute& attr, const P&) {
    return parse_bare(attr);
  }
  // "only single `#[name]` attribute is allowed here" at the later one.
  static SyntaxResult<Spanning<Empty>> merge_attrs(Spanning<Empty> prev, Spanning<Empty> next,
                                                   const Ident& name);

  static SyntaxResult<Empty> parse_bare(const SyntaxAttribute& attr);
  friend bool operator==(const Empty&, const Empty&) { return true; }
};

}  // namespace quenzel::utils::attr::empty
