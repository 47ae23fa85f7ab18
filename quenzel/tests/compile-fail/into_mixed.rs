#[derive(quenzel::Into)]
#[into(owned, i64)]
struct Int(i32);

fn main() {}
