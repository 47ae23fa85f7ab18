// What the accessor derives generate resolves in a `no_std` crate: it names
// `quenzel::core`, `quenzel::with_trait` and `quenzel::TryUnwrapError`, and
// the bare `panic!` and `stringify!` of the core prelude. (std is linked only
// for the runtime of this test binary.)
#![no_std]
extern crate std;

#[derive(quenzel::Deref, quenzel::DerefMut)]
struct Wrapper(#[deref(forward)] #[deref_mut(forward)] std::boxed::Box<i32>);

#[derive(quenzel::Deref, quenzel::IsVariant, quenzel::Unwrap, quenzel::TryUnwrap, Debug, PartialEq)]
#[unwrap(ref, ref_mut)]
#[try_unwrap(ref, ref_mut)]
enum Value {
    Int(i32),
    Other(i32),
}

fn main() {
    let mut w = Wrapper(std::boxed::Box::new(1));
    *w += 1;
    assert_eq!(*w, 2);

    let mut v = Value::Int(3);
    assert!(v.is_int() && !v.is_other());
    assert_eq!(*v, 3);
    *v.unwrap_int_mut() += 1;
    assert_eq!(v.unwrap_int_ref(), &4);
    assert_eq!(v.try_unwrap_other_ref().unwrap_err().input, &Value::Int(4));
    assert_eq!(v.try_unwrap_int().ok(), Some(4));
}
