/*
 * Accepts an attribute only when it is a bare path, and refuses any repeat.
 */
#include "src/utils/attr/empty.hpp"
#include "src/utils/text.hpp"

namespace quenzel::utils::attr::empty {

SyntaxResult<Empty> Empty::parse_bare(const SyntaxAttribute& attr) {
  // Empty parentheses are refused too, which leaves `#[from()]` to a later alternative such as the
  // type list.
  if (attr.form() != SyntaxAttribute::Form::Path)
    return SyntaxError(attr.span(), "no attribute arguments allowed here");
  return Empty{};
}

SyntaxResult<Spanning<Empty>> Empty::merge_attrs(Spanning<Empty>, Spanning<Empty> next, const Ident& name) {
  return SyntaxError(next.span(), concat({"only single `#[", name.text(), "]` attribute is allowed here"}));
}

}  // namespace quenzel::utils::attr::empty
