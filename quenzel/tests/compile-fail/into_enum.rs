#[derive(quenzel::Into)]
enum Shape {
    Circle(f64),
    Square(f64),
}

fn main() {}
