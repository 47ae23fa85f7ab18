//! Derives from quenzel on a few real types, and what they give.

mod access;
mod format;

#[derive(quenzel::Constructor, Debug)]
struct Point<T> {
    x: T,
    y: T,
}

#[derive(quenzel::Constructor, quenzel::From, Debug)]
struct Meters(f64);

const ORIGIN: Point<i32> = Point::new(0, 0);

#[derive(quenzel::From)]
#[from(forward)]
struct Name(String);

#[derive(quenzel::From)]
enum Reading {
    Celsius(f32),
    Text(String),
    #[from(ignore)]
    Fahrenheit(f32),
}

impl Reading {
    fn show(&self) -> String {
        match self {
            Reading::Celsius(c) => format!("{c} °C"),
            Reading::Text(t) => format!("{t:?}"),
            Reading::Fahrenheit(f) => format!("{f} °F"),
        }
    }
}

#[derive(quenzel::TryUnwrap, Debug)]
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

    let m: Meters = 2.5.into();
    println!("Meters::from(2.5): {m:?}");
    println!("Name::from(\"ada\"), through String's own From: {:?}", Name::from("ada").0);
    println!("Reading::from(21.5f32): {}", Reading::from(21.5f32).show());
    println!("Reading::from(String): {}", Reading::from(String::from("warm")).show());
    println!("no From for the ignored variant: {}", Reading::Fahrenheit(70.7).show());

    let err = Shape::Square(2.0).try_unwrap_circle().unwrap_err();
    println!("TryUnwrapError: {err}");
    println!("value given back: {:?}", err.input);

    format::show();
    access::show();
}
