#[derive(quenzel::AsMut)]
#[as_mut(forward)]
struct Name(#[as_mut] String);

fn main() {}
