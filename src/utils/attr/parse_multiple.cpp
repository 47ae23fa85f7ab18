/*
 * Builds the two errors for occurrences of one attribute that cannot be combined; the caller
 * chooses the span, and the attribute's name goes into the text.
 */
#include "src/utils/attr/parse_multiple.hpp"
#include "src/utils/text.hpp"

namespace quenzel::utils::attr {

SyntaxError single_attribute_error(Span span, const Ident& name) {
  return SyntaxError(span, concat({"only single `#[", name.text(), "(...)]` attribute is allowed here"}));
}

SyntaxError single_kind_error(Span span, const Ident& name) {
  return SyntaxError(span, concat({"only single kind of `#[", name.text(), "(...)]` attribute is allowed here"}));
}

}  // namespace quenzel::utils::attr
