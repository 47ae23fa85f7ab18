#[derive(quenzel::From)]
#[from(types(u16, "&str"))]
struct Id(String);

fn main() {}
