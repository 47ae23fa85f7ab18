// Fuzz target: lex, parse_item, print back. A parse ends in an item or one
// error whose spans are the input's; an item prints back exactly the tokens
// and spans it was read from. `($ ...)` in the input becomes an invisible
// group (fuzz/common.hpp).
//
//   CXX=clang++-16 cmake -S . -B build-fuzz -G Ninja -DQUENZEL_FUZZ=ON
//   cmake --build build-fuzz && mkdir -p build-fuzz/item-corpus
//   ./build-fuzz/item_fuzz -dict=fuzz/rust.dict build-fuzz/item-corpus fuzz/corpus
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/common.hpp"
#include "lang/lexer.hpp"
#include "lang/syntax/syntax.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quenzel;
  lang::LexResult r = lang::lex(std::string_view(reinterpret_cast<const char*>(data), size));
  if (r.error) return 0;
  const lang::TokenStream input = fuzz::with_invisible_groups(r.tokens);
  lang::SyntaxResult<lang::ItemDefinition> item = lang::parse_item(input);
  if (!item) {
    const lang::SyntaxError& e = item.error();
    if (e.message().empty()) fuzz::fail("an error without a message");
    if (!fuzz::span_known(e.start(), r.spans.size()) || !fuzz::span_known(e.end(), r.spans.size()))
      fuzz::fail("an error span outside the input");
    (void)e.to_compile_error();
    return 0;
  }
  // Reads look through invisible groups, as the compiler's parser does, so
  // `u8 ($ <T) >` (no group macro_rules makes: it wraps whole fragments)
  // reads as `u8<T>` and prints so; the tokens must still all be there.
  const lang::TokenStream printed = lang::to_token_stream(*item);
  if (!fuzz::identical(printed, input) &&
      !fuzz::identical(fuzz::without_invisible_groups(printed), fuzz::without_invisible_groups(input)))
    fuzz::fail("printed back differently:\n  read:    " + lang::to_string(input) +
               "\n  printed: " + lang::to_string(printed));
  return 0;
}
