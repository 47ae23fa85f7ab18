// Cost of one derive call, per derive and input shape, in microseconds:
// `entry/...` calls the entry function of the registration table on tokens
// (what each derive costs itself); `abi/...` goes through the C ABI door the
// bridge calls, wire decoding and encoding included.
//
//   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-release --target bench_derive && ./build-release/bench_derive
//
// --benchmark_filter=Constructor picks one derive. A call that ends in a
// compile error or a panic is timed too, as it costs the user as much.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "lang/lexer.hpp"
#include "lang/panic.hpp"
#include "src/ffi.hpp"
#include "src/lib.hpp"

namespace {

using namespace quenzel;

struct Input {
  std::string_view name;
  std::string_view source;
};

constexpr Input kInputs[] = {
    {"newtype", "#[derive(Debug)]\npub struct Meters(pub f64);"},
    {"named",
     "/// A point.\n#[derive(Debug, Clone)]\npub struct Point<'a, T: Copy + Default = i32>\nwhere\n"
     "    T: core::fmt::Display,\n{\n    pub x: T,\n    pub y: T,\n    pub label: &'a str,\n"
     "    tags: Vec<String>,\n}"},
    {"enum",
     "#[derive(Debug)]\npub enum Shape<'a, T> {\n    Empty,\n    Circle(f64),\n"
     "    Rect { w: f64, h: f64 },\n    Labelled(&'a str, T),\n    Nested(Box<Shape<'a, T>>),\n}"},
};

void entry_call(benchmark::State& state, EntryFunction entry, lang::TokenStream tokens) {
  for (auto _ : state) {
    try {
      lang::TokenStream out = entry(tokens);
      benchmark::DoNotOptimize(out);
    } catch (const lang::Panic& p) {
      benchmark::DoNotOptimize(p);
    }
  }
}

void abi_call(benchmark::State& state, std::string_view trait_name, std::string wire) {
  for (auto _ : state) {
    QuenzelBuffer out{};
    std::int32_t status =
        quenzel_derive(trait_name.data(), trait_name.size(),
                       reinterpret_cast<const std::uint8_t*>(wire.data()), wire.size(), &out);
    benchmark::DoNotOptimize(status);
    quenzel_free(&out);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (const Input& input : kInputs) {
    lang::LexResult lexed = lang::lex(input.source);
    if (lexed.error) {
      std::fprintf(stderr, "bench input %s does not lex: %s\n", std::string(input.name).c_str(),
                   lexed.error->message.c_str());
      return 1;
    }
    for (const Registration& r : registrations()) {
      const std::string suffix = std::string(r.trait_name) + "/" + std::string(input.name);
      benchmark::RegisterBenchmark(("entry/" + suffix).c_str(), entry_call, r.entry, lexed.tokens)
          ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(("abi/" + suffix).c_str(), abi_call, r.trait_name,
                                   ffi::encode_input(lexed.tokens))
          ->Unit(benchmark::kMicrosecond);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
