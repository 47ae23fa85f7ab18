// Unicode character classes and case mappings, from tables generated out of
// the Unicode Character Database by tools/gen_unicode.py.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quenzel::lang::unicode {

bool is_xid_start(char32_t c);
bool is_xid_continue(char32_t c);

// Decodes one UTF-8 scalar at `pos`, advancing it; invalid bytes decode as
// U+FFFD one byte at a time, so a scan always makes progress.
char32_t decode_utf8(std::string_view text, std::size_t& pos);
void append_utf8(std::string& out, char32_t c);

}  // namespace quenzel::lang::unicode
