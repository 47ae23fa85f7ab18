/*
 * Accepts an argument made of the single identifier `forward`; a longer path such as `a::forward`
 * is read whole and then refused.
 */
#include "src/utils/attr/forward.hpp"
#include "src/utils/text.hpp"

namespace quenzel::utils::attr::forward {

SyntaxResult<Forward> Forward::parse(ParseInput& input) {
  QZ_TRY(path, lang::SyntaxPath::parse_without_fn_args(input));
  if (path.is_ident("forward")) return Forward{};
  return utils::error_over(path, "only `forward` allowed here");
}

}  // namespace quenzel::utils::attr::forward
