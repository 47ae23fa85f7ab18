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

// What the derives generate names only `quenzel::core` and no std item.
#[derive(quenzel::Constructor, quenzel::From, PartialEq, Debug)]
#[from(forward)]
struct Point<T> {
    x: T,
    y: u8,
}

#[derive(quenzel::From, PartialEq, Debug)]
enum Value {
    #[from]
    Int(i64),
    #[from(skip)]
    Other(i64),
    #[from(i8, i16)]
    Small(i32),
}

fn main() {
    let mut w = Wrapper(1);
    *w += 1;
    shown(&*w);
    let e = quenzel::TryUnwrapError::<_>::new(w, stringify!(Shape), stringify!(Square), stringify!(try_unwrap_circle), );
    assert_eq!(*e.input, 2);

    const P: Point<i64> = Point::new(1, 2);
    assert_eq!(Point::<i64>::from((1i32, 2u8)), P);
    assert_eq!(Value::from(5i64), Value::Int(5));
    assert_eq!(Value::from(-1i8), Value::Small(-1));
    let _ = Value::Other(0);
}
