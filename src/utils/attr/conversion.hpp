// `forward` or a type list: the item-level attribute of `From`, `AsRef` and
// `AsMut`. Read and merged as `Either<Forward, Types>`.
#pragma once

#include "src/utils/attr/alternatives.hpp"
#include "src/utils/attr/forward.hpp"
#include "src/utils/attr/types.hpp"

namespace quenzel::utils::attr::conversion {

using forward::Forward;
using types::Types;

class Conversion : public Alternatives<Conversion, either::Either<Forward, Types>, Forward, Types> {
 public:
  using Alternatives::Alternatives;
};

}  // namespace quenzel::utils::attr::conversion
