/*
 * Matches a listed type against a number of fields and hands back either a borrowed span of types
 * or an error that spells out a corrected tuple. The count is compared only from two fields up.
 */
#include "src/utils/fields_ext.hpp"

#include <string>

#include "src/utils/text.hpp"

namespace quenzel::utils::fields_ext {

namespace {

// `a, b, _, _`: the texts of `types`, then `underscores` times `_`.
std::string suggestion(std::span<const lang::SyntaxType> types, std::size_t underscores) {
  std::string out;
  auto add = [&out](const std::string& text) {
    if (!out.empty()) out += ", ";
    out += text;
  };
  for (const lang::SyntaxType& ty : types) add(lang::to_string(ty));
  for (std::size_t i = 0; i < underscores; ++i) add("_");
  return out;
}

const char* plural(std::size_t difference) { return difference == 1 ? "" : "s"; }

}  // namespace

lang::SyntaxResult<std::span<const lang::SyntaxType>> FieldsExt::validate_type_for(
    std::size_t n, const lang::SyntaxType& ty) {
  if (const auto* tuple = ty.get<lang::TypeTuple>()) {
    // With n at 0 or 1 both length checks are skipped, so even `()` passes and yields an empty
    // span.
    std::span<const lang::SyntaxType> elems(tuple->elems.items());
    const std::size_t m = elems.size();
    if (n > 1 && m < n)
      return utils::error_over(
          ty, concat({"wrong tuple length: expected ", numbered("", n), ", found ", numbered("", m),
                      ". Consider adding ", numbered("", n - m), " more type", plural(n - m), ": `(",
                      suggestion(elems, n - m), ")`"}));
    // Both differences are unsigned, so m - n is taken only where m > n, as n - m above only where
    // m < n.
    if (n > 1 && m > n)
      return utils::error_over(
          ty, concat({"wrong tuple length: expected ", numbered("", n), ", found ", numbered("", m),
                      ". Consider removing last ", numbered("", m - n), " type", plural(m - n), ": `(",
                      suggestion(elems.first(n), 0), ")`"}));
    return elems;
  }
  if (n > 1)
    return utils::error_over(
        ty, concat({"expected tuple: `(", suggestion(std::span(&ty, 1), n - 1), ")`"}));
  // The one-element span points at `ty` itself, so it is valid only while the caller's type lives.
  return std::span(&ty, 1);
}

}  // namespace quenzel::utils::fields_ext
