#include "src/utils/attr/skip.hpp"

#include "src/utils/text.hpp"

namespace quenzel::utils::attr::skip {

SyntaxResult<Skip> Skip::parse(ParseInput& input) {
  QZ_TRY(path, lang::SyntaxPath::parse_without_fn_args(input));
  // Passes a literal instead of the path's text because Skip stores only a view, which must stay
  // valid after `path` is destroyed.
  if (path.is_ident("skip")) return Skip("skip");
  if (path.is_ident("ignore")) return Skip("ignore");
  return utils::error_over(path, "only `skip`/`ignore` allowed here");
}

SyntaxResult<Spanning<Skip>> Skip::merge_attrs(Spanning<Skip>, Spanning<Skip> next, const Ident& name) {
  const lang::Str n = name.text();
  return SyntaxError(next.span(),
                     concat({"only single `#[", n, "(skip)]`/`#[", n, "(ignore)]` attribute is allowed here"}));
}

}  // namespace quenzel::utils::attr::skip
