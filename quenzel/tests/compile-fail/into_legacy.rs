#[derive(quenzel::Into)]
#[into(owned(types(i64)), ref)]
struct Pair(i32, i32);

fn main() {}
