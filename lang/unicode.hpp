// Unicode character classes, grapheme clusters and case mappings, from
// tables generated out of the Unicode Character Database by
// tools/gen_unicode.py.
#pragma once

#include <cstddef>

#include "lang/string.hpp"

namespace quenzel::lang::unicode {

bool is_xid_start(char32_t c);
bool is_xid_continue(char32_t c);
constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Rust's escape rules for Debug text: grapheme extenders are escaped, and
// so is every character that is not printable.
bool is_grapheme_extend(char32_t c);
bool is_printable(char32_t c);

// Decodes one UTF-8 scalar at `pos`, advancing it; invalid bytes decode as
// U+FFFD one byte at a time, so a scan always makes progress.
char32_t decode_utf8(Str text, std::size_t& pos);
void append_utf8(String& out, char32_t c);

// The byte offset where the extended grapheme cluster that starts at `pos`
// ends (`text.size()` at the end).
std::size_t grapheme_end(Str text, std::size_t pos);

// The text in Normalization Form C, as the compiler normalizes identifiers
// (and lifetimes) before a derive sees them: `e` and U+0301 become `é`.
String to_nfc(Str text);

// Full case mappings without conditions (no language or context rules):
// `ß` uppercases to `SS`, `İ` lowercases to `i̇`.
void append_lower(String& out, Str text);
void append_upper(String& out, Str text);
// Whether the full mapping of `c` is anything but `c` itself.
bool lower_changes(char32_t c);
bool upper_changes(char32_t c);

}  // namespace quenzel::lang::unicode
