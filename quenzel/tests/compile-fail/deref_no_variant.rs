#[derive(quenzel::Deref)]
enum Never {}

fn main() {}
