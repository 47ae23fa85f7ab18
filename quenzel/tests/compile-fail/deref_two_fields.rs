#[derive(quenzel::Deref)]
struct Pair {
    left: u8,
    right: u8,
}

fn main() {}
