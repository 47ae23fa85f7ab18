#include "lang/optional.hpp"

#include <optional>

namespace quenzel::lang::detail {

void optional_empty() { throw std::bad_optional_access(); }

}  // namespace quenzel::lang::detail
