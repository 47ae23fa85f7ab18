#!/usr/bin/env bash
# quenzel-expand's interface: the --tokens format, printing an item back,
# and how lexer and parse errors are reported (stderr, status 1).
# Usage: tests/cli/check.sh PATH/TO/quenzel-expand
set -uo pipefail
expand="$1"
failures=0

# expect NAME STATUS STDOUT STDERR ARGS... < input
expect() {
  local name="$1" status="$2" want_out="$3" want_err="$4"
  shift 4
  local out err code
  err="$(mktemp)"
  out="$("$expand" "$@" 2>"$err")"
  code=$?
  if [ "$code" != "$status" ] || [ "$out" != "$want_out" ] || [ "$(cat "$err")" != "$want_err" ]; then
    echo "FAIL $name: status $code, stdout:"
    printf '%s\n' "$out"
    echo "stderr:"
    cat "$err"
    failures=$((failures + 1))
  fi
  rm -f "$err"
}

expect tokens 0 "IDENT pub
OPEN (
IDENT crate
CLOSE (
IDENT struct
IDENT r#S
PUNCT < A
PUNCT ' J
IDENT a
PUNCT > J
PUNCT > J
PUNCT > A
LIT b\"x\"
OPEN {
CLOSE {" "" --tokens <<<"pub(crate) struct r#S<'a>>> b\"x\" {}"

expect parse-default 0 "pub struct S<T: ?Sized>(T);" "" <<<"pub struct S < T : ?Sized > ( T ) ;"
expect parse-flag 0 "enum E { A = 1, B(u8) }" "" --parse <<<"enum E { A = 1, B(u8) }"

# Identifiers of an edition-2015 crate that later editions made keywords.
expect edition-2015 0 "struct S<try> { async: u8, dyn: dyn, await: Box<dyn Tr> }" "" \
  --parse <<<"struct S<try> { async: u8, dyn: dyn, await: Box<dyn Tr> }"

expect lex-error 1 "" "error: unterminated double quote string
 --> 2:8" --tokens <<<$'struct A {\n    x: "a }'
expect not-an-item 1 "" "error: expected one of: \`struct\`, \`enum\`, \`union\`
 --> 2:1" <<<$'#[attr]\nfn f() {}'
expect end-of-input 1 "" "error: unexpected end of input, expected identifier
 --> 1:11" <<<"pub struct"
expect leftover 1 "" "error: unexpected token
 --> 1:11" <<<"struct A; struct B;"

if [ "$failures" -ne 0 ]; then
  echo "cli: $failures failed"
  exit 1
fi
echo "cli: all passed"
