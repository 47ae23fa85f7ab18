#include "src/utils/attr/field_conversion.hpp"

namespace quenzel::utils::attr::field_conversion {

using Rest = either::Either<Skip, Conversion::Either>;

FieldConversion::FieldConversion(Conversion value) : v_(Forward{}) {
  if (Types* types = value.get<Types>()) v_ = std::move(*types);
}

FieldConversion::FieldConversion(Either value) : v_(Empty{}) {
  Rest* rest = value.right();
  if (!rest) return;
  if (Skip* skip = rest->left()) {
    v_ = *skip;
    return;
  }
  if (Types* types = rest->right()->right()) {
    v_ = std::move(*types);
    return;
  }
  v_ = Forward{};
}

FieldConversion::Either FieldConversion::into_either() && {
  if (is<Empty>()) return Either::Left(Empty{});
  if (Skip* skip = get<Skip>()) return Either::Right(Rest::Left(*skip));
  if (Types* types = get<Types>())
    return Either::Right(Rest::Right(Conversion::Either::Right(std::move(*types))));
  return Either::Right(Rest::Right(Conversion::Either::Left(Forward{})));
}

std::optional<Conversion> FieldConversion::into_conversion() && {
  if (is<Forward>()) return Conversion(Forward{});
  if (Types* types = get<Types>()) return Conversion(std::move(*types));
  return std::nullopt;
}

SyntaxResult<Spanning<FieldConversion>> FieldConversion::merge_attrs(Spanning<FieldConversion> prev,
                                                                     Spanning<FieldConversion> next,
                                                                     const Ident& name) {
  auto to_either = [](FieldConversion&& c) { return std::move(c).into_either(); };
  SyntaxResult<Spanning<Either>> merged =
      Either::merge_attrs(std::move(prev).map(to_either), std::move(next).map(to_either), name);
  if (!merged) return std::move(merged).error();
  return std::move(*merged).map([](Either&& e) { return FieldConversion(std::move(e)); });
}

}  // namespace quenzel::utils::attr::field_conversion
