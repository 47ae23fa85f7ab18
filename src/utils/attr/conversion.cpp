#include "src/utils/attr/conversion.hpp"

namespace quenzel::utils::attr::conversion {

Conversion::Conversion(Either value) : v_(Forward{}) {
  if (Types* types = value.right()) v_ = std::move(*types);
}

Conversion::Either Conversion::into_either() && {
  if (Types* types = get<Types>()) return Either::Right(std::move(*types));
  return Either::Left(Forward{});
}

SyntaxResult<Spanning<Conversion>> Conversion::merge_attrs(Spanning<Conversion> prev, Spanning<Conversion> next,
                                                           const Ident& name) {
  auto to_either = [](Conversion&& c) { return std::move(c).into_either(); };
  SyntaxResult<Spanning<Either>> merged =
      Either::merge_attrs(std::move(prev).map(to_either), std::move(next).map(to_either), name);
  if (!merged) return std::move(merged).error();
  return std::move(*merged).map([](Either&& e) { return Conversion(std::move(e)); });
}

}  // namespace quenzel::utils::attr::conversion
