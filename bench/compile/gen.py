#!/usr/bin/env python3
"""Writes the crates of the compile benchmark (see run.sh): for every derive,
N items deriving it in three variants that give the compiler the same impls:
`quenzel` (the derive itself), `null` (the output written out beside the items,
and a derive that emits nothing) and `text` (a derive that returns the output
as text through one TokenStream::from_str). The output is quenzel's own, taken
from quenzel-expand; a derive whose output is a compile error is left out.

usage: gen.py WORK N CHECKOUT EXPAND
"""
import os
import re
import subprocess
import sys

NAME = "QzItem"  # the placeholder item name, replaced by one name per item

TUPLE1 = "pub struct QzItem(pub i32);"
TUPLE3 = "pub struct QzItem(pub u8, pub String, pub Vec<u16>);"
NAMED2 = "pub struct QzItem { pub a: i64, pub b: bool }"
GENERIC = "pub struct QzItem<T> { pub x: T, pub y: Option<T>, pub z: u32 }"
LIFETIME = "pub struct QzItem<'a>(pub &'a str, pub usize);"
BOUND = "pub struct QzItem<T: Clone> { pub inner: Box<T> }"
NEWTYPES = ["pub struct QzItem(pub String);", "pub struct QzItem<T> { pub inner: Vec<T> }",
            "pub struct QzItem { pub x: i32 }"]
ENUMS = ["pub enum QzItem { A, B(i32), C { x: u8, y: bool } }", "pub enum QzItem<T> { Nothing, Just(T) }",
         "pub enum QzItem<'a> { Word(&'a str), Number(u64, u64), Empty }"]
# Unwrap and TryUnwrap refuse variants with named fields.
TUPLE_ENUMS = ["pub enum QzItem { A, B(i32), C(u8, bool) }"] + ENUMS[1:]


def newtypes_of(ty):
    return [f"pub struct QzItem(pub {ty});", f"pub struct QzItem {{ pub value: {ty} }}"]


# Each derive: the item shapes it is timed on, and the derives whose output
# the items need too (written out in every variant).
DERIVES = {
    "Constructor": ([TUPLE1, TUPLE3, NAMED2, GENERIC, LIFETIME, BOUND], []),
    "From": ([TUPLE1, TUPLE3, NAMED2, GENERIC, LIFETIME, BOUND], []),
    # No generic shapes: `impl<T> From<QzItem<T>> for (T, ..)` breaks the orphan rule.
    "Into": ([TUPLE1, TUPLE3, NAMED2, LIFETIME], []),
    "AsRef": (NEWTYPES, []),
    "AsMut": (NEWTYPES, []),
    "Deref": (NEWTYPES, []),
    "DerefMut": (NEWTYPES, ["Deref"]),
    "Display": (newtypes_of("i32") + newtypes_of("String"), []),
    "Binary": (newtypes_of("u32"), []),
    "Octal": (newtypes_of("u32"), []),
    "LowerHex": (newtypes_of("u32"), []),
    "UpperHex": (newtypes_of("u32"), []),
    "LowerExp": (newtypes_of("f64"), []),
    "UpperExp": (newtypes_of("f64"), []),
    "Pointer": (["pub struct QzItem<'a>(pub &'a u8);", "pub struct QzItem { pub p: *const u8 }"], []),
    "IsVariant": (ENUMS, []),
    "Unwrap": (TUPLE_ENUMS, []),
    "TryUnwrap": (TUPLE_ENUMS, []),
}


def expand(tool, derive, item):
    """quenzel's output for the item, or None with the reason."""
    r = subprocess.run([tool, "--derive", derive, "-"], input=item, capture_output=True, text=True)
    if r.returncode != 0:
        return None, (r.stderr.strip().splitlines() or ["failed"])[0]
    return r.stdout, None


def crate(path, name, deps, items):
    os.makedirs(os.path.join(path, "src"), exist_ok=True)
    deps = "\n".join(deps)
    with open(os.path.join(path, "Cargo.toml"), "w") as f:
        f.write(f'[package]\nname = "{name}"\nversion = "0.1.0"\nedition = "2021"\n\n'
                f"[dependencies]\n{deps}\n\n[workspace]\n")
    with open(os.path.join(path, "src", "lib.rs"), "w") as f:
        f.write("#![allow(warnings)]\n" + "\n".join(items) + "\n")


def main():
    work, n, checkout, tool = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    here = os.path.dirname(os.path.abspath(__file__))
    facade = f'quenzel = {{ path = "{checkout}/quenzel" }}'
    deps = {"quenzel": [facade],
            "null": [facade, f'nullderive = {{ path = "{here}/nullderive" }}'],
            "text": [facade, f'textderive = {{ path = "{here}/textderive" }}']}
    table = []
    with open(os.path.join(work, "derives.txt"), "w") as listing:
        for derive, (shapes, support) in DERIVES.items():
            outputs, reason = [], None
            for shape in shapes:
                own, reason = expand(tool, derive, shape)
                extra = []
                for s in support:
                    text, why = expand(tool, s, shape)
                    reason = reason or why
                    extra.append(text)
                if reason:
                    break
                outputs.append((shape, own, "\n".join(extra)))
            if reason:
                listing.write(f"{derive} - {reason}\n")
                continue
            listing.write(f"{derive} {n}\n")
            items = {"quenzel": [], "null": [], "text": []}
            for i in range(n):
                shape, own, extra = outputs[i % len(outputs)]
                name = f"Q{i}"
                rename = lambda text: re.sub(rf"\b{NAME}\b", name, text)
                item, own, extra = rename(shape), rename(own), rename(extra)
                items["quenzel"] += [f"#[derive(quenzel::{derive})]", item, extra]
                items["null"] += [f"#[derive(nullderive::{derive})]", item, extra, own]
                items["text"] += [f"#[derive(textderive::{derive})]", item, extra]
                table.append(f"{derive} {name} {len(own.encode())}\n{own}")
            for variant, its in items.items():
                crate(os.path.join(work, derive, variant), f"qzb_{derive.lower()}_{variant}", deps[variant], its)
    with open(os.path.join(work, "text-table.txt"), "w") as f:
        f.write("".join(table))


main()
