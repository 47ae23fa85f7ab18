#[derive(quenzel::TryUnwrap)]
struct Circle(f64);

fn main() {}
