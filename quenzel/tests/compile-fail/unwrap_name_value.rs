#[derive(quenzel::Unwrap)]
#[unwrap = "ref"]
enum Shape {
    Circle(f64),
}

fn main() {}
