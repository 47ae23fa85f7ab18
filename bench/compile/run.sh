#!/usr/bin/env bash
# What each derive costs inside the compiler, run by hand:
#
#   bench/compile/run.sh [N]        (N items per derive, default 1000)
#
# For every derive, a generated crate of N items deriving it (gen.py), in
# three variants giving the compiler the same impls: `quenzel`, `null` (the
# output written out beside the items, and a derive that emits nothing: the
# cost of calling a derive at all) and `text` (a derive that returns the
# output through one TokenStream::from_str: the compiler's own cost of taking
# it, the limit). Each is timed by `-Z time-passes` (macro_expand_crate,
# reached on stable through RUSTC_BOOTSTRAP=1), RUNS times interleaved (default
# 7), the fastest run kept since noise only adds. A derive's overhead is its
# time minus null's, per call; the table shows quenzel's and text's overheads
# and their ratio, so a slow derive shows by name. Derives whose output is a
# compile error (not built yet, or shapes they refuse) are listed with why.
#
# IR=1 counts instructions instead (valgrind's callgrind, one run each, of
# the compiler's macro expansion alone, as timed above): slower, but blind to
# the machine's load; the table then shows thousands of instructions per call.
#
# Needs cmake and ninja (for quenzel-expand) and python3; nothing is fetched.
# Work goes to ${TMPDIR:-/tmp}/qz-bench/compile; the machine's load shows in
# the timed figures, so compare ratios from one run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
here="$root/bench/compile"
n="${1:-1000}"
runs="${RUNS:-7}"
work="${TMPDIR:-/tmp}/qz-bench/compile"
rm -rf "$work" && mkdir -p "$work"

cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build-release" --target quenzel-expand >/dev/null
python3 "$here/gen.py" "$work" "$n" "$root" "$root/build-release/quenzel-expand"

export CARGO_TARGET_DIR="$work/target" RUSTC_BOOTSTRAP=1
# The same flags for the build and the timed runs, so that nothing is rebuilt.
export RUSTFLAGS="-Zallow-features="
derives=$(awk '$2 != "-" {print $1}' "$work/derives.txt")
for d in $derives; do
  for v in quenzel null text; do (cd "$work/$d/$v" && cargo build -q --offline); done
done

expand_time() {  # crate directory
  (cd "$1" && touch src/lib.rs && cargo rustc -q --offline -- -Z time-passes 2>&1 |
    awk '/macro_expand_crate/ {print $2}' | tr -d ';')
}
if [ -n "${IR:-}" ]; then
  runs=1
  printf '#!/bin/sh\nexec valgrind --tool=callgrind --callgrind-out-file=/dev/null --log-file="$IR_LOG" --toggle-collect="*MacroExpander>::expand_crate" "$@"\n' \
    > "$work/callgrind-rustc" && chmod +x "$work/callgrind-rustc"
  # Instructions in units of 1e9, so that the overheads per call read in thousands.
  expand_time() {
    (cd "$1" && touch src/lib.rs &&
      IR_LOG="$work/ir.log" RUSTC_WORKSPACE_WRAPPER="$work/callgrind-rustc" cargo rustc -q --offline -- -Z no-analysis \
        >/dev/null 2>&1 || true)
    awk '/Collected/ {print $4 / 1e9}' "$work/ir.log"
  }
fi
declare -A best
for _ in $(seq "$runs"); do
  for d in $derives; do
    for v in quenzel null text; do
      t=$(expand_time "$work/$d/$v")
      key="$d/$v"
      if [ -z "${best[$key]:-}" ] || awk -v a="$t" -v b="${best[$key]}" 'BEGIN {exit !(a < b)}'; then
        best[$key]=$t
      fi
    done
  done
done

unit=us; [ -n "${IR:-}" ] && unit=kIr
echo "macro_expand_crate, fastest of $runs runs; overhead over null per derive call, N=$n; load: $(cut -d' ' -f1-3 /proc/loadavg)"
[ -n "${IR:-}" ] && echo "(IR=1: instructions of the macro expansion, -Z no-analysis)"
printf '%-12s %12s %12s %8s\n' derive "quenzel $unit" "text $unit" ratio
while read -r d count reason; do
  if [ "$count" = "-" ]; then
    printf '%-12s %s\n' "$d" "left out: $(echo "$reason" | sed 's/^- //')"
    continue
  fi
  awk -v d="$d" -v q="${best[$d/quenzel]}" -v z="${best[$d/null]}" -v t="${best[$d/text]}" -v n="$count" \
    'BEGIN {qo = (q - z) / n * 1e6; to = (t - z) / n * 1e6;
            printf "%-12s %12.1f %12.1f %8.2f\n", d, qo, to, (to > 0 ? qo / to : 0)}'
done < "$work/derives.txt"
