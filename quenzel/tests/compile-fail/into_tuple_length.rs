#[derive(quenzel::Into)]
#[into((i64, i64))]
struct Triple(i32, i32, i32);

fn main() {}
