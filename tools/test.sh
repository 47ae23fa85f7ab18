#!/usr/bin/env bash
# The one test command: the C++ unit tests, plainly and under AddressSanitizer
# and UndefinedBehaviorSanitizer, then the cargo tests (the bridge and the
# facade with the real compiler, trybuild cases included) and the example.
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

begin "cargo tests"
CARGO_HOME="$cargo_home" cargo test --workspace --offline

begin "example crate"
cargo run --quiet --manifest-path examples/demo/Cargo.toml

stage="done"
echo "==> all stages passed"
