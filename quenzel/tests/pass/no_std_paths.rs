// The paths the generated code names resolve in a `no_std` crate. (std is
// linked only for the runtime of this test binary; nothing here names it.)
#![no_std]
extern crate std;

use quenzel::core::fmt::Display;
use quenzel::with_trait::{Deref, DerefMut};

struct Wrapper(i32);

impl Deref for Wrapper {
    type Target = i32;
    fn deref(&self) -> &i32 {
        &self.0
    }
}

impl DerefMut for Wrapper {
    fn deref_mut(&mut self) -> &mut i32 {
        &mut self.0
    }
}

fn shown<T: Display>(_: &T) {}

fn main() {
    let mut w = Wrapper(1);
    *w += 1;
    shown(&*w);
    let e = quenzel::TryUnwrapError::<_>::new(w, stringify!(Shape), stringify!(Square), stringify!(try_unwrap_circle), );
    assert_eq!(*e.input, 2);
}
