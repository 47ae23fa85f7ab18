#[derive(quenzel::Deref)]
struct Name(#[deref(not(not(forward)))] String);

fn main() {}
