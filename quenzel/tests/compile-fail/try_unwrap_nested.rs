#[derive(quenzel::TryUnwrap)]
enum Shape {
    #[try_unwrap(owned(ref))]
    Circle(f64),
}

fn main() {}
