#!/usr/bin/env python3
"""Measures what each core source costs to compile beyond its headers and
writes bridge/unit-costs.txt, which bridge/build.rs reads to balance its
combined units. Run it after a change that moves much code between sources:

    tools/unit_costs.py [--jobs N] [--cxx g++]

The cost of a source is the user CPU time of compiling it alone minus that
of compiling its #include lines alone, at -O2 (weights measured at
build.rs's GCC flags balanced the units worse); the fastest of three runs
is kept, since noise only adds time.
"""
import argparse
import concurrent.futures
import os
import pathlib
import resource
import subprocess
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
FLAGS = ["-std=c++20", "-O2", "-fPIC", "-DNDEBUG"]


def cpu_time(cxx, source, tmp):
    best = None
    for _ in range(3):
        # The children's time of this worker process, which waits for
        # one compile at a time.
        before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime
        subprocess.run([cxx, *FLAGS, "-I", str(ROOT), "-x", "c++", "-c", str(source), "-o", os.devnull],
                       check=True, cwd=tmp)
        spent = resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime - before
        best = spent if best is None else min(best, spent)
    return best


def run_one(args):
    cxx, rel = args
    with tempfile.TemporaryDirectory() as tmp:
        source = ROOT / rel
        headers = pathlib.Path(tmp) / "headers.cpp"
        headers.write_text("".join(l for l in source.read_text().splitlines(True) if l.startswith("#include")))
        return rel, max(0.0, cpu_time(cxx, source, tmp) - cpu_time(cxx, headers, tmp))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) - 1))
    parser.add_argument("--cxx", default=os.environ.get("CXX", "g++"))
    args = parser.parse_args()
    sources = sorted(str(p.relative_to(ROOT)) for d in ("lang", "src") for p in (ROOT / d).rglob("*.cpp")
                     if not p.name.endswith("_test.cpp"))
    with concurrent.futures.ProcessPoolExecutor(args.jobs) as pool:
        costs = dict(pool.map(run_one, [(args.cxx, s) for s in sources]))
    out = ROOT / "bridge" / "unit-costs.txt"
    with out.open("w") as f:
        f.write("# Compile cost of each core source beyond its headers, in ms at -O2:\n")
        f.write("# written by tools/unit_costs.py, read by bridge/build.rs to balance its units.\n")
        for s in sources:
            f.write(f"{s} {round(costs[s] * 1000)}\n")
    print(f"wrote {out.relative_to(ROOT)} ({len(sources)} sources, {sum(costs.values()):.1f} s)")


if __name__ == "__main__":
    main()
