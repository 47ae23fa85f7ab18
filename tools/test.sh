#!/usr/bin/env bash
# The one test command. On a fresh Debian machine it first installs what it
# lacks (apt-get, with sudo when not root); Rust itself comes from rustup.
# Then: the C++ unit tests with GCC, under AddressSanitizer and
# UndefinedBehaviorSanitizer, with the default clang++ and with GCC 11; the
# lexer's round trip against rustc; the cargo tests (the bridge and the
# facade with the real compiler, trybuild cases included) and the doctests;
# the documentation; the example and an edition-2015 crate; the core built by cargo with
# clang++ on libc++ and with -Wall -Wextra -Werror; the crates, the example
# and the edition-2015 crate with the oldest Rust the manifests claim
# (Debian's rustc); the package of quenzel-derive built from its files alone.
# QUENZEL_FUZZ_SECONDS=20 adds a run of each fuzz target (.ci/run sets it).
# Stops at the first failing stage and names it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

stage=""
trap 'code=$?; [ "$code" -eq 0 ] || echo "tools/test.sh: FAILED at stage: $stage" >&2' EXIT
begin() { stage="$1"; echo "==> $stage"; }

jobs="$(nproc 2>/dev/null || echo 4)"
# The oldest Rust the manifests claim, as Debian 12 packages it.
msrv_rustc=/usr/bin/rustc
msrv_cargo=/usr/bin/cargo

begin "set-up"
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
packages=(cmake g++ g++-11 clang libc++-dev libc++abi-dev ninja-build libgtest-dev
  librust-trybuild-dev unicode-data python3 rustc cargo)
[ -z "${QUENZEL_FUZZ_SECONDS:-}" ] || packages+=(clang-16 libclang-rt-16-dev)
missing=()
for pkg in "${packages[@]}"; do
  installed "$pkg" || missing+=("$pkg")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
# The current toolchain is rustup's, named by path: Debian's cargo and rustc
# (the oldest claimed) live in /usr/bin and may come first on PATH.
if [ -x "${HOME:-/root}/.cargo/bin/cargo" ]; then
  cargo="${HOME:-/root}/.cargo/bin/cargo"
else
  cargo="$(command -v cargo || true)"
fi
if [ -z "$cargo" ] || [ "$cargo" = "$msrv_cargo" ]; then
  echo "no current Rust toolchain: install rustup (https://rustup.rs), then rerun" >&2
  exit 1
fi
rust_bin="$(dirname "$cargo")"
export PATH="$rust_bin:$PATH"

# The workspace's dev-dependency (trybuild) comes from Debian's packaged
# crates. Cargo, and the inner cargo that trybuild runs, reach them only
# through the config of a CARGO_HOME; it lives outside the repository so
# that nothing committed changes where a user's cargo looks for crates.
cargo_home="${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/quenzel-cargo-home"
mkdir -p "$cargo_home"
cat > "$cargo_home/config.toml" <<'TOML'
[source.crates-io]
replace-with = "debian"

[source.debian]
directory = "/usr/share/cargo/registry"
TOML
export CARGO_HOME="$cargo_home"
# The example and the edition-2015 crate share the workspace's target dir,
# so the core is not built again for them.
export CARGO_TARGET_DIR="$root/target"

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

# The machine's default clang++ and the oldest GCC supported; no sanitizers
# here, the GCC build above has them.
begin "C++ unit tests with clang++ ($(clang++ --version | head -n 1))"
CXX=clang++ cpp_tests build-clang

begin "C++ unit tests with g++-11"
CXX=g++-11 cpp_tests build-gcc11

# The lexer against the compiler: every struct, enum and union of the
# round-trip corpus lexes to exactly the tokens rustc hands a derive.
begin "lexer round trip against rustc"
python3 tests/roundtrip/check.py --expand build/quenzel-expand

if [ -n "${QUENZEL_FUZZ_SECONDS:-}" ]; then
  begin "fuzz targets, ${QUENZEL_FUZZ_SECONDS}s each"
  fuzz/run.sh "$QUENZEL_FUZZ_SECONDS"
fi

# QUENZEL_BRIDGE_CHECK: every derive call of the tests is answered twice,
# once in plain records, and the bridge panics if the tokens differ.
begin "cargo tests"
QUENZEL_BRIDGE_CHECK=1 "$cargo" test --workspace --offline

# Rustdoc builds the bridge from bridge/tokens.rs as a module, the path a
# build takes when the optimized crate of it cannot be made.
begin "documentation"
"$cargo" doc --quiet --offline --no-deps -p quenzel-derive -p quenzel

begin "example crate"
"$cargo" run --quiet --offline --manifest-path examples/demo/Cargo.toml
# Built with GCC, the derive library carries the C++ language runtime
# itself: the compiler loads no libstdc++ for it.
derive_lib="$(ls -t "$root"/target/debug/deps/libquenzel_derive-*.so | head -n 1)"
if readelf -d "$derive_lib" | grep -F 'libstdc++'; then
  echo "$derive_lib needs libstdc++" >&2
  exit 1
fi

begin "edition-2015 crate"
"$cargo" test --quiet --offline --manifest-path tests/edition2015/Cargo.toml

# A compiler the build cannot use ends it in one error that names what is
# needed: one that takes MSVC-style flags, and one short of C++20 (here
# through CXXFLAGS, which come after the build's own flags).
begin "compiler checks of build.rs"
expect_build_error() {  # text, then environment assignments
  local want="$1" out; shift
  if out="$(env "$@" "$cargo" build --offline -p quenzel-derive 2>&1)"; then
    echo "the build succeeded with $*" >&2; exit 1
  fi
  grep -qF -e "$want" <<<"$out" || { echo "$out" >&2; echo "no \"$want\" with $*" >&2; exit 1; }
}
expect_build_error "one that takes GCC-style flags; \`clang-cl\` takes MSVC-style ones" CXX=clang-cl
expect_build_error "-fPIC -DNDEBUG -std=c++17\` is not one" CXXFLAGS=-std=c++17

# What a user gets with CXX and CXXFLAGS: clang++ on libstdc++ and on libc++,
# every warning an error; own target dirs, as the flags change the core's objects.
begin "example crate with clang++ on libstdc++"
CXX=clang++ CXXFLAGS="-Wall -Wextra -Werror" CARGO_TARGET_DIR="$root/target/clang" \
  "$cargo" run --quiet --offline --manifest-path examples/demo/Cargo.toml >/dev/null
begin "example crate with clang++ on libc++"
CXX=clang++ CXXFLAGS="-stdlib=libc++ -Wall -Wextra -Werror" CARGO_TARGET_DIR="$root/target/libcxx" \
  "$cargo" run --quiet --offline --manifest-path examples/demo/Cargo.toml >/dev/null

# The oldest Rust the manifests claim builds the bridge, the facade and the
# example, and runs the edition-2015 crate. In a copy: a lock file of the
# current cargo may be too new for the old one.
begin "rust-version: $("$msrv_rustc" --version)"
msrv_src="$root/target/msrv/src"
rm -rf "$msrv_src"
mkdir -p "$msrv_src"
git ls-files -z --cached --others --exclude-standard | grep -zv '^\(tests/roundtrip\|fuzz\|bench\)/' |
  xargs -0 cp --parents -t "$msrv_src"
(
  cd "$msrv_src"
  export RUSTC="$msrv_rustc" RUSTDOC="${msrv_rustc%rustc}rustdoc" CARGO_TARGET_DIR="$root/target/msrv/target"
  "$msrv_cargo" build --offline -p quenzel-derive -p quenzel
  "$msrv_cargo" run --quiet --offline --manifest-path examples/demo/Cargo.toml >/dev/null
  "$msrv_cargo" test --quiet --offline --manifest-path tests/edition2015/Cargo.toml
)

# The package holds the sources a build needs and none of the project's
# tests; cargo builds it from its unpacked files alone. In a target dir of
# its own: cargo gives the unpacked crate the same unit hashes as the
# checkout, and its fingerprints would pass for the checkout's.
begin "package"
CARGO_TARGET_DIR="$root/target/package-check" "$cargo" package --offline --allow-dirty --quiet -p quenzel-derive
if "$cargo" package --offline --allow-dirty --list -p quenzel-derive 2>/dev/null |
    grep -E '_test\.cpp$|^(tests|fuzz|bench|tools|examples)/'; then
  echo "quenzel-derive's package holds the files above" >&2
  exit 1
fi
if "$cargo" package --offline --allow-dirty --list -p quenzel 2>/dev/null | grep -E '^tests/'; then
  echo "quenzel's package holds the files above" >&2
  exit 1
fi

stage="done"
echo "==> all stages passed"
