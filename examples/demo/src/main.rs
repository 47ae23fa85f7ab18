//! Derives from quenzel on a few real types, and what they give.
//!
//! Only `Constructor` is available so far (see the README); the facade's
//! error type is shown as `TryUnwrap`'s methods will return it.

use quenzel::TryUnwrapError;

#[derive(quenzel::Constructor, Debug)]
struct Point<T> {
    x: T,
    y: T,
}

#[derive(quenzel::Constructor, Debug)]
struct Meters(f64);

const ORIGIN: Point<i32> = Point::new(0, 0);

#[derive(Debug)]
#[allow(dead_code)]
enum Shape {
    Circle(f64),
    Square(f64),
}

fn main() {
    let p = Point::new(3, 4);
    println!("Point::new(3, 4): x = {}, y = {}", p.x, p.y);
    println!("Meters::new(1.5).0 = {}", Meters::new(1.5).0);
    println!("const ORIGIN = Point::new(0, 0): {ORIGIN:?}");
    let err = TryUnwrapError::<_>::new(Shape::Square(2.0), "Shape", "Square", "try_unwrap_circle");
    println!("TryUnwrapError: {err}");
    println!("value given back: {:?}", err.input);
}
