#[derive(quenzel::Unwrap)]
enum Shape {
    Circle(f64),
    Rect { width: f64, height: f64 },
}

fn main() {}
