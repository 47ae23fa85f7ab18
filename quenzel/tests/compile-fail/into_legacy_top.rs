#[derive(quenzel::Into)]
#[into(types(i64, "f64"))]
struct Int(i32);

fn main() {}
