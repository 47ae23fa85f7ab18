#[derive(quenzel::IsVariant)]
enum Shape {
    Circle(f64),
    #[is_variant(forward)]
    Square(f64),
}

fn main() {}
