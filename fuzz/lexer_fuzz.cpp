// Fuzz target: the lexer on any bytes. It must end in tokens or one error
// with a position, every span id in its table and inside the text; the
// text rendering of the tokens (used in messages) must hold up too.
//
//   CXX=clang++-16 cmake -S . -B build-fuzz -G Ninja -DQUENZEL_FUZZ=ON
//   cmake --build build-fuzz && mkdir -p build-fuzz/lexer-corpus
//   ./build-fuzz/lexer_fuzz -dict=fuzz/rust.dict build-fuzz/lexer-corpus fuzz/corpus
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/common.hpp"
#include "lang/lexer.hpp"

namespace {

using namespace quenzel;

void check_spans(const lang::TokenStream& ts, const lang::SpanTable& spans, std::size_t size) {
  if (!fuzz::spans_known(ts, spans.size())) fuzz::fail("a span id outside the table");
  for (std::size_t id = 1; id < spans.size(); ++id) {
    const lang::SpanInfo& s = spans.at(static_cast<std::uint32_t>(id));
    if (s.byte_lo > s.byte_hi || s.byte_hi > size || s.line == 0 || s.column == 0)
      fuzz::fail("span " + std::to_string(id) + " outside the text");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  lang::LexResult r = lang::lex(source);
  if (r.error) {
    if (r.error->line == 0 || r.error->column == 0 || r.error->message.empty())
      fuzz::fail("an error without message or position");
    return 0;
  }
  check_spans(r.tokens, r.spans, size);
  (void)lang::to_string(r.tokens);
  return 0;
}
