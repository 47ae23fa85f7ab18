#include "src/utils/text.hpp"

namespace quenzel::utils {

std::string concat(std::initializer_list<std::string_view> parts) {
  std::size_t size = 0;
  for (std::string_view part : parts) size += part.size();
  std::string out;
  out.reserve(size);
  for (std::string_view part : parts) out += part;
  return out;
}

namespace {

template <class Text>
std::string join_texts(std::span<const Text> parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += ", ";
    out += parts[i];
  }
  return out;
}

}  // namespace

std::string join(std::span<const std::string> parts) { return join_texts(parts); }
std::string join(std::span<const std::string_view> parts) { return join_texts(parts); }

}  // namespace quenzel::utils
