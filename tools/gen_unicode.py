#!/usr/bin/env python3
"""Writes lang/unicode_tables.{hpp,cpp} from the Unicode Character Database.

Usage: tools/gen_unicode.py [--ucd DIR] [--out DIR] [--check]

DIR defaults: /usr/share/unicode (Debian's unicode-data) and the lang/
directory next to this script's tools/. The output depends only on the
database, so a rerun reproduces the committed files byte for byte.
--check writes nothing and fails unless the files in --out are what the
database gives; it exits with 77 (a skip for ctest) when the database is
not installed.
"""

import argparse
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def data_lines(path):
    """Yields the fields of each data line, comments stripped."""
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                yield [field.strip() for field in line.split(";")]


def code_range(text):
    lo, _, hi = text.partition("..")
    return int(lo, 16), int(hi or lo, 16)


def version_of(path):
    with open(path, encoding="utf-8") as f:
        m = re.search(r"-(\d+\.\d+\.\d+)\.txt", f.readline())
    if not m:
        sys.exit(f"{path}: no version in the first line")
    return m.group(1)


def property_ranges(path, name):
    """Sorted, merged ranges of the code points that have property `name`."""
    ranges = sorted(code_range(f[0]) for f in data_lines(path) if f[1] == name)
    return merge(ranges)


def merge(ranges):
    out = []
    for lo, hi in ranges:
        if out and out[-1][1] + 1 >= lo:
            out[-1][1] = max(out[-1][1], hi)
        else:
            out.append([lo, hi])
    return [tuple(r) for r in out]


def cp(c):
    return f"0x{c:04X}"


def emit_rows(rows, per_line):
    lines = []
    for i in range(0, len(rows), per_line):
        lines.append("    " + " ".join(rows[i:i + per_line]))
    return "\n".join(lines)


# Grapheme_Cluster_Break values, plus Extended_Pictographic, which no code
# point with another value has (checked below), so one table holds both.
GRAPHEME_BREAKS = ["Other", "CR", "LF", "Control", "Extend", "ZWJ", "Regional_Indicator",
                   "Prepend", "SpacingMark", "L", "V", "T", "LV", "LVT",
                   "Extended_Pictographic"]

def enum_name(value):
    return value.replace("_", "")


HANGUL_FIRST, HANGUL_LAST = 0xAC00, 0xD7A3


def hangul_break(c):
    return "LV" if (c - HANGUL_FIRST) % 28 == 0 else "LVT"


def grapheme_ranges(ucd):
    """(lo, hi, value) ranges of every code point whose value is not Other.

    Hangul syllables are left out: their LV/LVT value follows from the code
    point, which the lookup computes."""
    value = {}
    for f in data_lines(os.path.join(ucd, "auxiliary", "GraphemeBreakProperty.txt")):
        lo, hi = code_range(f[0])
        for c in range(lo, hi + 1):
            value[c] = f[1]
    for f in data_lines(os.path.join(ucd, "emoji", "emoji-data.txt")):
        if f[1] == "Extended_Pictographic":
            lo, hi = code_range(f[0])
            for c in range(lo, hi + 1):
                if c in value:
                    sys.exit(f"U+{c:04X} is Extended_Pictographic and {value[c]}")
                value[c] = f[1]
    for c in range(HANGUL_FIRST, HANGUL_LAST + 1):
        if value.pop(c, None) != hangul_break(c):
            sys.exit(f"U+{c:04X}: Hangul syllable with an unexpected break value")
    unknown = set(value.values()) - set(GRAPHEME_BREAKS)
    if unknown:
        sys.exit(f"unknown Grapheme_Cluster_Break values: {sorted(unknown)}")
    out = []
    for c in sorted(value):
        if out and out[-1][1] + 1 == c and out[-1][2] == value[c]:
            out[-1][1] = c
        else:
            out.append([c, c, value[c]])
    return [tuple(r) for r in out]


def case_mappings(ucd):
    """Full lower- and uppercase mappings that differ from the code point:
    UnicodeData's simple ones, replaced by SpecialCasing's unconditional ones."""
    lower, upper = {}, {}
    for f in data_lines(os.path.join(ucd, "UnicodeData.txt")):
        c = int(f[0], 16)
        if f[12]:
            upper[c] = [int(f[12], 16)]
        if f[13]:
            lower[c] = [int(f[13], 16)]
    for f in data_lines(os.path.join(ucd, "SpecialCasing.txt")):
        if len(f) > 4 and f[4]:
            continue  # conditional (language or context), not applied
        c = int(f[0], 16)
        for table, text in ((lower, f[1]), (upper, f[3])):
            table[c] = [int(x, 16) for x in text.split()]
    result = []
    for table in (lower, upper):
        entries = sorted((c, m) for c, m in table.items() if m != [c])
        # Callers rely on no mapping being empty: a text equals its mapping
        # exactly when every code point maps to itself.
        if any(not 1 <= len(m) <= 3 for _, m in entries):
            sys.exit("a case mapping that is empty or longer than three code points")
        result.append(entries)
    return result


def normalization(ucd):
    """What canonical composition (NFC) needs: the ranges of nonzero
    canonical combining classes, the canonical decompositions (one or two
    code points; Hangul syllables are computed), and the pairs that compose,
    which are the two-code-point decompositions not excluded from
    composition."""
    classes, decompositions = {}, {}
    for f in data_lines(os.path.join(ucd, "UnicodeData.txt")):
        c = int(f[0], 16)
        if f[3] != "0":
            classes[c] = int(f[3])
        if f[5] and not f[5].startswith("<"):
            decompositions[c] = [int(x, 16) for x in f[5].split()]
    if any(not 1 <= len(d) <= 2 for d in decompositions.values()):
        sys.exit("a canonical decomposition longer than two code points")
    if any(HANGUL_FIRST <= c <= HANGUL_LAST for c in decompositions):
        sys.exit("UnicodeData lists a Hangul syllable's decomposition")
    excluded = set()
    for f in data_lines(os.path.join(ucd, "DerivedNormalizationProps.txt")):
        if f[1] == "Full_Composition_Exclusion":
            lo, hi = code_range(f[0])
            excluded.update(range(lo, hi + 1))
    class_ranges = []
    for c in sorted(classes):
        if class_ranges and class_ranges[-1][1] + 1 == c and class_ranges[-1][2] == classes[c]:
            class_ranges[-1][1] = c
        else:
            class_ranges.append([c, c, classes[c]])
    compositions = sorted((d[0], d[1], c) for c, d in decompositions.items()
                          if len(d) == 2 and c not in excluded)
    return ([tuple(r) for r in class_ranges], sorted(decompositions.items()), compositions)


def debug_escaped_ranges(ucd):
    """Code points that Rust's Debug escapes as `\\u{...}` for not being
    printable: unassigned, control, format, surrogate, private use, line and
    paragraph separators, and the spaces other than U+0020."""
    category = {}
    first = None
    for f in data_lines(os.path.join(ucd, "UnicodeData.txt")):
        c = int(f[0], 16)
        if f[1].endswith(", First>"):
            first = c
            continue
        for x in range(first if f[1].endswith(", Last>") else c, c + 1):
            category[x] = f[2]
    hidden = {"Cc", "Cf", "Cs", "Co", "Zl", "Zp", "Zs"}
    escaped = [c for c in range(0x110000) if c != 0x20 and category.get(c, "Cn") in hidden | {"Cn"}]
    return merge([(c, c) for c in escaped])


class Output:
    def __init__(self):
        self.decls = []
        self.defs = []

    def table(self, type_, name, rows, comment, per_line):
        self.decls.append(f"// {comment}\nextern const {type_} {name}[{len(rows)}];")
        body = emit_rows(rows, per_line)
        self.defs.append(f"const {type_} {name}[{len(rows)}] = {{\n{body}\n}};")

    def ranges(self, name, ranges, comment):
        rows = [f"{{{cp(lo)}, {cp(hi)}}}," for lo, hi in ranges]
        self.table("Range", name, rows, comment, 4)

    def breaks(self, name, ranges, comment):
        rows = [f"{{{cp(lo)}, {cp(hi)}, {enum_name(v)}}}," for lo, hi, v in ranges]
        self.table("BreakRange", name, rows, comment, 2)

    def classes(self, name, ranges, comment):
        rows = [f"{{{cp(lo)}, {cp(hi)}, {v}}}," for lo, hi, v in ranges]
        self.table("ClassRange", name, rows, comment, 3)

    def decompositions(self, name, entries, comment):
        rows = []
        for c, d in entries:
            to = ", ".join(cp(x) for x in d + [0] * (2 - len(d)))
            rows.append(f"{{{cp(c)}, {{{to}}}}},")
        self.table("Decomposition", name, rows, comment, 3)

    def compositions(self, name, entries, comment):
        rows = [f"{{{cp(a)}, {cp(b)}, {cp(c)}}}," for a, b, c in entries]
        self.table("Composition", name, rows, comment, 3)

    def case(self, name, entries, comment):
        rows = []
        for c, m in entries:
            to = ", ".join(cp(x) for x in m + [0] * (3 - len(m)))
            rows.append(f"{{{cp(c)}, {{{to}}}}},")
        self.table("CaseMapping", name, rows, comment, 2)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--ucd", default="/usr/share/unicode")
    ap.add_argument("--out", default=os.path.join(os.path.dirname(HERE), "lang"))
    ap.add_argument("--check", action="store_true")
    args = ap.parse_args()
    if args.check and not os.path.isdir(args.ucd):
        print(f"{args.ucd} not found; nothing to check against")
        sys.exit(77)

    derived = os.path.join(args.ucd, "DerivedCoreProperties.txt")
    version = version_of(derived)

    out = Output()
    out.ranges("xid_start", property_ranges(derived, "XID_Start"), "XID_Start")
    out.ranges("xid_continue", property_ranges(derived, "XID_Continue"), "XID_Continue")
    out.ranges("grapheme_extend", property_ranges(derived, "Grapheme_Extend"), "Grapheme_Extend")
    out.ranges("debug_escaped", debug_escaped_ranges(args.ucd),
               "Not printable for Rust's Debug: unassigned, Cc, Cf, Cs, Co, Zl, Zp, and Zs but U+0020")
    out.breaks("grapheme_breaks", grapheme_ranges(args.ucd),
               "Grapheme_Cluster_Break with Extended_Pictographic folded in; Other and\n"
               "// the Hangul syllables U+AC00..U+D7A3 are left out")
    lower, upper = case_mappings(args.ucd)
    out.case("lower_mappings", lower, "Full lowercase mappings that change the code point")
    out.case("upper_mappings", upper, "Full uppercase mappings that change the code point")
    classes, decompositions, compositions = normalization(args.ucd)
    out.classes("combining_classes", classes, "Canonical_Combining_Class where it is not 0")
    out.decompositions("decompositions", decompositions,
                       "Canonical decompositions, one level; Hangul syllables are left out")
    out.compositions("compositions", compositions,
                     "Canonical compositions: the pairs that compose, sorted, without the\n"
                     "// composition exclusions; Hangul syllables are left out")

    banner = (f"// Generated by tools/gen_unicode.py from the Unicode Character Database\n"
              f"// {version}. Do not edit; rerun the script instead.\n")
    header = (banner +
              "#pragma once\n\n"
              "#include <cstdint>\n\n"
              "namespace quenzel::lang::unicode::tables {\n\n"
              "// Inclusive code point ranges, sorted and disjoint.\n"
              "struct Range {\n"
              "  char32_t lo, hi;\n"
              "};\n\n"
              "enum class GraphemeBreak : std::uint8_t {\n" +
              "".join(f"  {enum_name(v)},\n" for v in GRAPHEME_BREAKS) +
              "};\n\n"
              "struct BreakRange {\n"
              "  char32_t lo, hi;\n"
              "  GraphemeBreak value;\n"
              "};\n\n"
              "// `to` is padded with zeros when the mapping is shorter than three.\n"
              "struct CaseMapping {\n"
              "  char32_t from;\n"
              "  char32_t to[3];\n"
              "};\n\n"
              "struct ClassRange {\n"
              "  char32_t lo, hi;\n"
              "  std::uint8_t value;\n"
              "};\n\n"
              "// `to[1]` is zero for a decomposition into one code point.\n"
              "struct Decomposition {\n"
              "  char32_t from;\n"
              "  char32_t to[2];\n"
              "};\n\n"
              "struct Composition {\n"
              "  char32_t first, second, composite;\n"
              "};\n\n" +
              "\n\n".join(out.decls) +
              "\n\n}  // namespace quenzel::lang::unicode::tables\n")
    source = (banner +
              '#include "lang/unicode_tables.hpp"\n\n'
              "namespace quenzel::lang::unicode::tables {\n\n"
              "using enum GraphemeBreak;\n\n" +
              "\n\n".join(out.defs) +
              "\n\n}  // namespace quenzel::lang::unicode::tables\n")

    stale = []
    for name, text in (("unicode_tables.hpp", header), ("unicode_tables.cpp", source)):
        path = os.path.join(args.out, name)
        if args.check:
            try:
                with open(path, encoding="utf-8", newline="") as f:
                    current = f.read()
            except OSError:
                current = None
            if current != text:
                stale.append(path)
        else:
            with open(path, "w", encoding="utf-8", newline="\n") as f:
                f.write(text)
    if stale:
        sys.exit("out of date, rerun tools/gen_unicode.py: " + ", ".join(stale))


if __name__ == "__main__":
    main()
