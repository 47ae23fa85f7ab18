#!/usr/bin/env python3
"""Checks that `quenzel-expand --tokens` gives exactly the tokens rustc hands a derive.

Every struct, enum and union of the corpus is compiled with the `Dump` derive
of tests/roundtrip/dump (which prints the token stream it receives in the
format of `quenzel-expand --tokens`) and lexed by quenzel-expand; the two
outputs must be identical.

The corpus: tests/roundtrip/corpus.rs (also with CRLF line ends), plus the
top-level items of the Debian crate sources in /usr/share/cargo/registry
that are installed (syn, serde_json, regex-syntax, bitflags, chrono; or all
of them with --all). Items with `cfg` attributes are left out: the compiler
strips those before a derive sees the item.

Usage: tests/roundtrip/check.py [--expand PATH] [--work DIR] [--all] [FILE.rs ...]
Exit status 0 when everything matches, 1 on a mismatch, 2 when it cannot run.
"""

import argparse
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
REGISTRY = Path("/usr/share/cargo/registry")
DEFAULT_CRATES = ["syn", "serde_json", "regex-syntax", "bitflags", "chrono"]
BEGIN, END = "=== BEGIN", "=== END"


# --- Cutting items out of a source file -------------------------------------
# A coarse scanner: enough of Rust's lexical rules to find the top-level
# tokens (strings, chars, lifetimes and comments must not confuse the
# delimiter depth). Precision is not needed: an item cut wrongly is one the
# compiler refuses, and such items are reported as skipped.

def is_ident_char(c):
    return c.isalnum() or c == "_" or (ord(c) > 127 and c.isidentifier())


def top_level_tokens(text):
    """Yields (kind, start, end, value) for each token at depth 0; a group
    counts as one token from its opening to its closing delimiter."""
    i, n, depth, group_start = 0, len(text), 0, 0
    closers = {")": "(", "]": "[", "}": "{"}
    while i < n:
        c = text[i]
        start = i
        kind, value = None, c
        if c.isspace():
            i += 1
            continue
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            third = text[i + 2 : i + 3]
            if third == "!" or (third == "/" and text[i + 3 : i + 4] != "/"):
                kind, value = "doc", third
            i = end
        elif text.startswith("/*", i):
            third, fourth = text[i + 2 : i + 3], text[i + 3 : i + 4]
            level, i = 1, i + 2
            while i < n and level:
                if text.startswith("/*", i):
                    level, i = level + 1, i + 2
                elif text.startswith("*/", i):
                    level, i = level - 1, i + 2
                else:
                    i += 1
            if third == "!" or (third == "*" and fourth not in ("*", "/")):
                kind, value = "doc", third
        elif c in "([{":
            if depth == 0:
                group_start = i
            depth += 1
            i += 1
        elif c in ")]}":
            depth -= 1
            i += 1
            if depth == 0:
                yield ("group", group_start, i, text[group_start])
            elif depth < 0:
                return
            continue
        elif c == '"' or (c in "rbc" and re.match(r'(r|br|cr)#*"|[bc]"', text[i : i + 4])):
            m = re.compile(r'(?:[bc]?r(#*)"|[bc]?")').match(text, i)
            if "r" in m.group(0):
                closing = '"' + m.group(1)
                end = text.find(closing, m.end())
                i = n if end < 0 else end + len(closing)
            else:
                i = m.end()
                while i < n and text[i] != '"':
                    i += 2 if text[i] == "\\" else 1
                i += 1
            kind = "lit"
        elif c == "'" or (c == "b" and text[i + 1 : i + 2] == "'"):
            j = i + (1 if c == "'" else 2)
            if text[j : j + 1] == "\\":
                j += 2
                while j < n and text[j] != "'":
                    j += 1
                i, kind = j + 1, "lit"
            elif text[j + 1 : j + 2] == "'":
                i, kind = j + 2, "lit"
            else:
                i = j
                while i < n and (is_ident_char(text[i]) or text[i] == "#"):
                    i += 1
                kind = "lifetime"
        elif is_ident_char(c):
            while i < n and (is_ident_char(text[i]) or (text[i] == "#" and text[start:i] == "r")):
                i += 1
            kind, value = "ident", text[start:i]
        else:
            i += 1
            kind = "punct"
        if kind and depth == 0:
            yield (kind, start, i, value)


def items_of(text):
    """The texts of the structs, enums and unions at the top level of a file,
    and how many were left out for cfg attributes."""
    items, skipped = [], 0
    segment = []
    for tok in top_level_tokens(text):
        segment.append(tok)
        if not ((tok[0] == "punct" and tok[3] == ";") or (tok[0] == "group" and tok[3] == "{")):
            continue
        item = item_in(segment)
        segment = []
        if item is None:
            continue
        body = text[item[0] : item[1]]
        if re.search(r"#\s*\[\s*cfg(_attr)?\b", body):
            skipped += 1
        else:
            items.append(body)
    return items, skipped


def item_in(segment):
    """(start, end) of the segment's item when it is a struct, enum or union."""
    k = 0
    # Inner attributes and docs belong to the enclosing module.
    while k < len(segment):
        kind, _, _, value = segment[k]
        if kind == "doc" and value == "!":
            k += 1
        elif value == "#" and k + 2 < len(segment) and segment[k + 1][3] == "!" and segment[k + 2][3] == "[":
            k += 3
        else:
            break
    first = k
    while k < len(segment):
        kind, _, _, value = segment[k]
        if kind == "doc":
            k += 1
        elif value == "#" and k + 1 < len(segment) and segment[k + 1][0] == "group" and segment[k + 1][3] == "[":
            k += 2
        else:
            break
    if k < len(segment) and segment[k][3] == "pub":
        k += 1
        if k < len(segment) and segment[k][0] == "group" and segment[k][3] == "(":
            k += 1
    if k + 1 < len(segment) and segment[k][3] in ("struct", "enum", "union") and segment[k + 1][0] == "ident":
        return segment[first][1], segment[-1][2]
    return None


# --- Running both sides --------------------------------------------------------

def cannot_run(message):
    print(f"roundtrip: {message}", file=sys.stderr)
    sys.exit(2)


def build_dump(work):
    cmd = ["cargo", "build", "--offline", "--release", "--quiet", "--message-format=json",
           "--manifest-path", str(HERE / "dump" / "Cargo.toml"), "--target-dir", str(work / "target")]
    out = subprocess.run(cmd, capture_output=True, text=True)
    if out.returncode != 0:
        cannot_run(f"building the dump crate failed:\n{out.stderr}")
    for line in out.stdout.splitlines():
        msg = json.loads(line)
        if msg.get("reason") == "compiler-artifact" and msg["target"]["name"] == "quenzel_roundtrip_dump":
            return msg["filenames"][0]
    cannot_run("cargo reported no library for the dump crate")


def compiler_dumps(items, lib, work, tag):
    """The token dumps rustc's derive prints for the items, in order."""
    src = work / f"{tag}.rs"
    src.write_text("".join(f"#[derive(::quenzel_roundtrip_dump::Dump)]\n{item}\n" for item in items),
                   encoding="utf-8", newline="")
    cmd = ["rustc", "--edition", "2021", "--crate-type", "lib", "--crate-name", "roundtrip", "--emit=metadata",
           "--cap-lints", "allow", "--out-dir", str(work / "out" / tag), "--extern",
           f"quenzel_roundtrip_dump={lib}", str(src)]
    out = subprocess.run(cmd, capture_output=True, text=True)
    dumps, current = [], None
    for line in out.stdout.splitlines():
        if line == BEGIN:
            current = []
        elif line == END:
            dumps.append("".join(current))
            current = None
        elif current is not None:
            current.append(line + "\n")
    return dumps


def our_tokens(expand, text):
    out = subprocess.run([expand, "--tokens"], input=text.encode(), capture_output=True)
    if out.returncode != 0:
        return "quenzel-expand failed: " + out.stderr.decode(errors="replace")
    return out.stdout.decode()


def first_difference(expected, actual):
    e, a = expected.splitlines(), actual.splitlines()
    for k in range(max(len(e), len(a))):
        x = e[k] if k < len(e) else "<end>"
        y = a[k] if k < len(a) else "<end>"
        if x != y:
            return f"token {k + 1}: rustc `{x}`, quenzel-expand `{y}`"
    return "identical"


def check_file(name, items, lib, expand, work, tag):
    """Returns (checked, refused, failures) for the items of one source."""
    dumps = compiler_dumps(items, lib, work, tag)
    refused = 0
    if len(dumps) != len(items):
        # Some item did not survive the compiler on its own terms: find
        # which, one compile each, and keep only the accepted ones.
        kept, kept_dumps = [], []
        for k, item in enumerate(items):
            d = compiler_dumps([item], lib, work, f"{tag}_{k}")
            if len(d) == 1:
                kept.append(item)
                kept_dumps.append(d[0])
            else:
                refused += 1
        items, dumps = kept, kept_dumps
    ours = our_tokens(expand, "".join(item + "\n" for item in items))
    if ours == "".join(dumps):
        return len(items), refused, []
    failures = []
    for item, dump in zip(items, dumps):
        mine = our_tokens(expand, item + "\n")
        if mine != dump:
            head = item.strip().splitlines()[0][:80]
            failures.append(f"{name}: item `{head}`: {first_difference(dump, mine)}")
    return len(items), refused, failures


def corpus_files(args):
    """(name, text, crlf): crlf asks for the items with CRLF line ends."""
    corpus = (HERE / "corpus.rs").read_text(encoding="utf-8")
    files = [(str(HERE / "corpus.rs"), corpus, False), ("corpus.rs with CRLF line ends", corpus, True)]
    for path in args.files:
        files.append((path, Path(path).read_text(encoding="utf-8"), False))
    if REGISTRY.is_dir():
        for crate in sorted(REGISTRY.iterdir()):
            name = crate.name.rsplit("-", 1)[0]
            if not (args.all or name in DEFAULT_CRATES):
                continue
            for path in sorted(crate.rglob("*.rs")):
                try:
                    files.append((str(path), path.read_text(encoding="utf-8"), False))
                except (UnicodeDecodeError, OSError):
                    pass
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--expand", default=str(ROOT / "build" / "quenzel-expand"), help="the quenzel-expand binary")
    parser.add_argument("--work", help="scratch directory (default: roundtrip/ beside quenzel-expand)")
    parser.add_argument("--all", action="store_true", help="every crate in the registry, not only the default five")
    parser.add_argument("files", nargs="*", help="more Rust files to take items from")
    args = parser.parse_args()

    started = time.monotonic()
    expand = os.path.abspath(args.expand)
    if not os.access(expand, os.X_OK):
        cannot_run(f"no quenzel-expand at {expand} (build it, or pass --expand)")
    for tool in ("cargo", "rustc"):
        if not shutil.which(tool):
            cannot_run(f"{tool} not found")
    work = Path(args.work or Path(expand).parent / "roundtrip").resolve()
    (work / "src").mkdir(parents=True, exist_ok=True)
    lib = build_dump(work)

    jobs, cfg_skipped = [], 0
    for k, (name, text, crlf) in enumerate(corpus_files(args)):
        items, skipped = items_of(text)
        cfg_skipped += skipped
        if crlf:
            items = [item.replace("\n", "\r\n") for item in items]
        if items:
            jobs.append((name, items, f"src/f{k}"))

    checked = refused = 0
    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
        futures = [pool.submit(check_file, name, items, lib, expand, work, tag) for name, items, tag in jobs]
        for f in futures:
            c, r, fails = f.result()
            checked, refused, failures = checked + c, refused + r, failures + fails

    for line in failures:
        print(line)
    seconds = time.monotonic() - started
    print(f"roundtrip: {checked} items from {len(jobs)} files, {len(failures)} differ "
          f"({cfg_skipped} left out for cfg, {refused} refused by rustc alone), {seconds:.1f}s")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
