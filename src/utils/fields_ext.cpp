#include "src/utils/fields_ext.hpp"

#include "lang/string.hpp"
#include "src/utils/text.hpp"

namespace quenzel::utils::fields_ext {

namespace {

// `a, b, _, _`: the texts of `types`, then `underscores` times `_`.
lang::String suggestion(lang::Slice<lang::SyntaxType> types, std::size_t underscores) {
  lang::String out;
  auto add = [&out](const lang::String& text) {
    if (!out.empty()) out += ", ";
    out += text;
  };
  for (const lang::SyntaxType& ty : types) add(lang::to_string(ty));
  for (std::size_t i = 0; i < underscores; ++i) add("_");
  return out;
}

const char* plural(std::size_t difference) { return difference == 1 ? "" : "s"; }

}  // namespace

lang::SyntaxResult<lang::Slice<lang::SyntaxType>> FieldsExt::validate_type_for(
    std::size_t n, const lang::SyntaxType& ty) {
  if (const auto* tuple = ty.get<lang::TypeTuple>()) {
    lang::Slice<lang::SyntaxType> elems(tuple->elems.items());
    const std::size_t m = elems.size();
    if (n > 1 && m < n)
      return utils::error_over(
          ty, concat({"wrong tuple length: expected ", numbered("", n), ", found ", numbered("", m),
                      ". Consider adding ", numbered("", n - m), " more type", plural(n - m), ": `(",
                      suggestion(elems, n - m), ")`"}));
    if (n > 1 && m > n)
      return utils::error_over(
          ty, concat({"wrong tuple length: expected ", numbered("", n), ", found ", numbered("", m),
                      ". Consider removing last ", numbered("", m - n), " type", plural(m - n), ": `(",
                      suggestion(elems.first(n), 0), ")`"}));
    return elems;
  }
  if (n > 1)
    return utils::error_over(
        ty, concat({"expected tuple: `(", suggestion(lang::Slice<lang::SyntaxType>(&ty, 1), n - 1), ")`"}));
  return lang::Slice<lang::SyntaxType>(&ty, 1);
}

}  // namespace quenzel::utils::fields_ext
