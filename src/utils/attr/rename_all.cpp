#include "src/utils/attr/rename_all.hpp"


#include "lang/case.hpp"
#include "lang/syntax/lit.hpp"
#include "lang/syntax/tree.hpp"
#include "lang/unicode.hpp"
#include "src/utils/text.hpp"

namespace quenzel::utils::attr::rename_all {
namespace {

struct CaseName {
  lang::Str normalized;  // without `-` and `_`, lower case
  lang::LetterCase letter_case;
};

// In the order of RenameAll::Value, which is also the order names are tried in.
constexpr CaseName kCases[] = {
    {"lowercase", lang::LetterCase::Lower},
    {"uppercase", lang::LetterCase::Upper},
    {"pascalcase", lang::LetterCase::Pascal},
    {"camelcase", lang::LetterCase::Camel},
    {"snakecase", lang::LetterCase::Snake},
    {"screamingsnakecase", lang::LetterCase::ScreamingSnake},
    {"kebabcase", lang::LetterCase::Kebab},
    {"screamingkebabcase", lang::LetterCase::ScreamingKebab},
};

constexpr lang::Str kUnknownArgument =
    "unknown attribute argument, expected `rename_all = \"...\"`";
constexpr lang::Str kUnexpectedCasing =
    "unexpected casing expected one of: \"lowercase\", \"UPPERCASE\", \"PascalCase\", "
    "\"camelCase\", \"snake_case\", \"SCREAMING_SNAKE_CASE\", \"kebab-case\", or "
    "\"SCREAMING-KEBAB-CASE\"";

}  // namespace

lang::SyntaxResult<RenameAll> RenameAll::parse(lang::ParseInput& input) {
  QZ_TRY(path, lang::SyntaxPath::parse(input));
  if (!path.is_ident("rename_all")) {
    return utils::error_over(path, lang::String(kUnknownArgument));
  }
  QZ_CHECK(lang::Eq::parse(input));
  QZ_TRY(literal, lang::SyntaxStringLiteral::parse(input));

  lang::String stripped;
  for (char c : literal.value())
    if (c != '-' && c != '_') stripped += c;
  lang::String normalized;
  lang::unicode::append_lower(normalized, stripped);
  for (std::size_t i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
    if (normalized == kCases[i].normalized) return RenameAll(static_cast<Value>(i));
  }
  return lang::SyntaxError::spanned(literal, lang::String(kUnexpectedCasing));
}

lang::String RenameAll::convert_case(lang::Str name) const {
  return lang::apply_case(name, kCases[value_].letter_case);
}

}  // namespace quenzel::utils::attr::rename_all
