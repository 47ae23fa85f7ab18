//! Derives from quenzel on a few real types, and what they give.
//!
//! No derive is available yet: each one still answers with a compile error
//! (see the README). Until the first lands, this shows the facade's error
//! type as `TryUnwrap`'s methods will return it.

use quenzel::TryUnwrapError;

#[derive(Debug)]
#[allow(dead_code)]
enum Shape {
    Circle(f64),
    Square(f64),
}

fn main() {
    let err = TryUnwrapError::<_>::new(Shape::Square(2.0), "Shape", "Square", "try_unwrap_circle");
    println!("TryUnwrapError: {err}");
    println!("value given back: {:?}", err.input);
}
