#!/usr/bin/env bash
# The one test command: the C++ unit tests, plainly and under AddressSanitizer
# and UndefinedBehaviorSanitizer, the lexer's round trip against rustc, then
# the cargo tests (the bridge and the facade with the real compiler, trybuild
# cases included) and the example.
# Stops at the first failing stage and names it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

stage=""
trap 'code=$?; [ "$code" -eq 0 ] || echo "tools/test.sh: FAILED at stage: $stage" >&2' EXIT
begin() { stage="$1"; echo "==> $stage"; }

jobs="$(nproc 2>/dev/null || echo 4)"

cpp_tests() {  # build dir, extra cmake arguments
  local dir="$1"; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

begin "C++ unit tests"
cpp_tests build

begin "C++ unit tests under sanitizers"
cpp_tests build-sanitize -DQUENZEL_SANITIZE=ON

# The lexer against the compiler: every struct, enum and union of the
# round-trip corpus lexes to exactly the tokens rustc hands a derive.
if command -v cargo >/dev/null && command -v rustc >/dev/null; then
  begin "lexer round trip against rustc"
  python3 tests/roundtrip/check.py --expand build/quenzel-expand
else
  echo "==> lexer round trip against rustc: skipped, no cargo and rustc"
fi

# A short fuzz run, when asked for: QUENZEL_FUZZ_SECONDS=20 tools/test.sh
# (needs clang 16; see fuzz/run.sh).
if [ -n "${QUENZEL_FUZZ_SECONDS:-}" ]; then
  begin "fuzz targets, ${QUENZEL_FUZZ_SECONDS}s each"
  fuzz/run.sh "$QUENZEL_FUZZ_SECONDS"
fi

# The workspace's dev-dependency (trybuild) comes from Debian's packaged
# crates. Cargo, and the inner cargo that trybuild runs, reach them only
# through the config of a CARGO_HOME; it lives outside the repository so
# that nothing committed changes where a user's cargo looks for crates.
begin "cargo home"
cargo_home="${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/quenzel-cargo-home"
mkdir -p "$cargo_home"
cat > "$cargo_home/config.toml" <<'TOML'
[source.crates-io]
replace-with = "debian"

[source.debian]
directory = "/usr/share/cargo/registry"
TOML
command -v cargo >/dev/null || { echo "cargo not found: install Rust 1.81 or newer" >&2; exit 1; }

# QUENZEL_BRIDGE_CHECK: every derive call of the tests is answered twice,
# once in plain records, and the bridge panics if the tokens differ.
begin "cargo tests"
CARGO_HOME="$cargo_home" QUENZEL_BRIDGE_CHECK=1 cargo test --workspace --offline

begin "example crate"
cargo run --quiet --manifest-path examples/demo/Cargo.toml

stage="done"
echo "==> all stages passed"
