#[derive(quenzel::Constructor)]
enum Shape {
    Circle(f64),
    Square(f64),
}

fn main() {}
