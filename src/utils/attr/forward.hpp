// `#[name(forward)]`. A repeat is refused by the framework's default merge.
#pragma once

#include "src/utils/attr/parse_multiple.hpp"

namespace quenzel::utils::attr::forward {

struct Forward : ParseMultiple<Forward> {
  // One path that is exactly `forward`; any other path gives
  // "only `forward` allowed here" over it.
  static SyntaxResult<Forward> parse(ParseInput& input);
  friend bool operator==(const Forward&, const Forward&) { return true; }
};

}  // namespace quenzel::utils::attr::forward
