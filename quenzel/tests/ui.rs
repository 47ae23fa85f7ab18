//! Derives run by the real compiler: `pass/` must compile and run,
//! `compile-fail/` must fail with exactly the `.stderr` beside each case.

#[test]
fn ui() {
    let t = trybuild::TestCases::new();
    t.pass("tests/pass/*.rs");
    t.compile_fail("tests/compile-fail/*.rs");
}
