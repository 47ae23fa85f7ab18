// Fuzz target: all 18 derives, through the entry functions the bridge
// calls, on every input that lexes. Each call ends in tokens, in exactly one
// compile error, or in lang::Panic; any other exception is a fault. Output
// spans are the call site or the input's, and every output token is one the
// bridge can hand to the compiler. `($ ...)` in the input becomes an
// invisible group (fuzz/common.hpp).
//
//   CXX=clang++-16 cmake -S . -B build-fuzz -G Ninja -DQUENZEL_FUZZ=ON
//   cmake --build build-fuzz && mkdir -p build-fuzz/derive-corpus
//   ./build-fuzz/derive_fuzz -dict=fuzz/rust.dict build-fuzz/derive-corpus fuzz/corpus
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "fuzz/common.hpp"
#include "lang/lexer.hpp"
#include "lang/panic.hpp"
#include "src/lib.hpp"

namespace {

using namespace quenzel;

// At most one `::core::compile_error! { ... }`, and then nothing else.
void check_output(std::string_view derive, const lang::TokenStream& out, std::size_t table_size) {
  if (!fuzz::spans_known(out, table_size)) fuzz::fail(std::string(derive) + ": a span outside the input");
  if (std::string bad = fuzz::malformed_token(out); !bad.empty())
    fuzz::fail(std::string(derive) + ": the compiler cannot build " + bad + " in " + lang::to_string(out));
  std::size_t errors = 0;
  for (const lang::TokenTree& t : out) errors += t.is_ident("compile_error");
  if (errors > 1 || (errors == 1 && out.size() != 8))
    fuzz::fail(std::string(derive) + ": not one compile error alone: " + lang::to_string(out));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lang::LexResult r = lang::lex(std::string_view(reinterpret_cast<const char*>(data), size));
  if (r.error) return 0;
  const lang::TokenStream input = fuzz::with_invisible_groups(r.tokens);
  for (const Registration& row : registrations()) {
    try {
      check_output(row.trait_name, row.entry(input), r.spans.size());
    } catch (const lang::Panic& p) {
      if (p.message().empty()) fuzz::fail(std::string(row.trait_name) + ": a panic without a message");
    } catch (const std::exception& e) {
      fuzz::fail(std::string(row.trait_name) + ": escaped " + e.what());
    } catch (...) {
      fuzz::fail(std::string(row.trait_name) + ": escaped a non-standard exception");
    }
  }
  return 0;
}
