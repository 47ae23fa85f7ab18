// The `rename_all = "<case>"` argument of the formatting derives: the case
// a unit struct's or unit variant's name is written in.
#pragma once

#include <cstdint>

#include "lang/string.hpp"
#include "lang/syntax/error.hpp"
#include "lang/syntax/parse.hpp"

namespace quenzel::utils::attr::rename_all {

class RenameAll {
 public:
  enum Value : std::uint8_t {
    Lower,
    Upper,
    Pascal,
    Camel,
    Snake,
    ScreamingSnake,
    Kebab,
    ScreamingKebab
  };

  constexpr RenameAll(Value value) : value_(value) {}
  constexpr operator Value() const { return value_; }

  // `rename_all = "<case>"`; the case name may differ from the canonical
  // spelling in letter case, `-` and `_` (`"SnakeCase"`, `"snake-case"`).
  static lang::SyntaxResult<RenameAll> parse(lang::ParseInput& input);

  lang::String convert_case(lang::Str name) const;

 private:
  Value value_;
};

}  // namespace quenzel::utils::attr::rename_all
