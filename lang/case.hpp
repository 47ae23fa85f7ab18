// Splitting a name into words and joining them in a letter case, for the
// method names the derives make and for `rename_all`.
#pragma once

#include "lang/string.hpp"

namespace quenzel::lang {

enum class LetterCase { Lower, Upper, Pascal, Camel, Snake, ScreamingSnake, Kebab, ScreamingKebab };

// Words are cut at `_`, `-` and ` ` (dropped; two in a row leave an empty
// word), from lower to upper case, between a digit and a letter either way,
// and before the last capital of a run followed by lower case (`XMLParser`
// is `XML`, `Parser`). The text is taken in grapheme clusters, so a letter
// with combining marks stays whole.
String apply_case(Str name, LetterCase letter_case);

// The same for a name of printable ASCII only, written to `out`, which has
// room for 2 * name.size() + 1 bytes: the bytes written, or Str::npos (and
// nothing written) for any other name. No allocation, no Unicode tables.
std::size_t apply_case_ascii(Str name, LetterCase letter_case, char* out);

}  // namespace quenzel::lang
