// One derive call as the compiler makes it: the entry function alone, and
// the whole C door (decoding the wire input, the entry, encoding the output).
#include <benchmark/benchmark.h>

#include <string>

#include "lang/lexer.hpp"
#include "src/ffi.hpp"
#include "src/lib.hpp"

namespace {

using namespace quenzel;

// Both members point at string literals, so a row owns nothing and stays valid for the whole run.
struct Input {
  const char* trait_name;
  const char* source;
};

// The benchmark argument is an index into this table: 0 is a bare tuple struct, 1 carries
// attributes, a lifetime, bounds, a defaulted const parameter, a where clause and a raw
// identifier. A new row is measured only once a matching `->Arg(n)` is added to both
// registrations.
const Input inputs[] = {
    {"Constructor", "struct MyInts(i32, i32);"},
    {"Constructor",
     "/// A window into a buffer.\n#[allow(dead_code)]\n"
     "pub struct Window<'a, T: Clone + 'a, const N: usize = 4> where T: Copy {\n"
     "  pub items: &'a [T; N], pub label: &'a str, pub offset: usize, pub tags: Vec<String>,\n"
     "  pub next: Option<Box<Window<'a, T, N>>>, pub r#type: u8 }"},
};

// Lookup and lexing happen before the loop, so only the entry call is timed. Nothing here catches
// lang::Panic, so the rows must be inputs the derive accepts.
void Entry(benchmark::State& state) {
  const Input& in = inputs[state.range(0)];
  const Registration* row = find_registration(in.trait_name);
  lang::TokenStream tokens = lang::lex(in.source).tokens;
  for (auto _ : state) benchmark::DoNotOptimize(row->entry(tokens));
}
BENCHMARK(Entry)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void ThroughTheDoor(benchmark::State& state) {
  const Input& in = inputs[state.range(0)];
  const std::string name = in.trait_name;
  // Encoded once outside the loop: the door's own decoding is timed, this encoding is not.
  const std::string wire = ffi::encode(lang::lex(in.source).tokens);
  for (auto _ : state) {
    QuenzelBuffer out;
    std::int32_t status = quenzel_derive(name.data(), name.size(), reinterpret_cast<const std::uint8_t*>(wire.data()),
                                         wire.size(), &out);
    benchmark::DoNotOptimize(status);
    // Freed in every iteration, or the output buffers would pile up over the run; the time this
    // takes is part of the figure.
    quenzel_free(&out);
  }
}
BENCHMARK(ThroughTheDoor)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
