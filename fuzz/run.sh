#!/usr/bin/env bash
# Builds the fuzz targets in build-fuzz and runs each one for SECONDS
# (default 20) from the committed seeds; what a run finds is kept in
# build-fuzz/corpus/NAME for the next. Needs clang 16 or newer and its
# libFuzzer runtime (Debian: clang-16, libclang-rt-16-dev).
# Exits 1 at the first fault, with the input in build-fuzz/crash-*.
#
#   fuzz/run.sh [SECONDS]
set -euo pipefail
seconds="${1:-20}"
cd "$(dirname "${BASH_SOURCE[0]}")/.."

CXX="${CXX:-clang++-16}" cmake -S . -B build-fuzz -G Ninja -DQUENZEL_FUZZ=ON >/dev/null
cmake --build build-fuzz

for src in fuzz/*_fuzz.cpp; do
  name="$(basename "$src" .cpp)"
  mkdir -p "build-fuzz/corpus/$name"
  if ! "build-fuzz/$name" -dict=fuzz/rust.dict -max_total_time="$seconds" -timeout=10 \
      -artifact_prefix=build-fuzz/ "build-fuzz/corpus/$name" fuzz/corpus >"build-fuzz/$name.log" 2>&1; then
    tail -n 40 "build-fuzz/$name.log"
    echo "fuzz/run.sh: $name found a fault (log: build-fuzz/$name.log)" >&2
    exit 1
  fi
  echo "$name: $(grep -E '^#[0-9]+' "build-fuzz/$name.log" | tail -n 1)"
done
