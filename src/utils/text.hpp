// Messages joined from pieces in one out-of-line call: they are built only on
// error paths, where an inlined chain of std::string additions costs much
// code at every site for no speed.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace quenzel::utils {

std::string concat(std::initializer_list<std::string_view> parts);

// `prefix` and `n` in decimal (`_0`, `__FromT1`, ...): one out-of-line call
// for what std::to_string and an addition inline at every site.
std::string numbered(std::string_view prefix, std::size_t n);

// The parts with ", " between them.
std::string join(std::span<const std::string> parts);
std::string join(std::span<const std::string_view> parts);

}  // namespace quenzel::utils
