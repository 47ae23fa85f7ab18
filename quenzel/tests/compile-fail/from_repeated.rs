#[derive(quenzel::From)]
#[from(forward)]
#[from(forward)]
struct Name(String);

fn main() {}
