#[derive(quenzel::AsRef)]
#[as_ref(str)]
struct Pair(String, String);

#[derive(quenzel::AsRef)]
#[as_ref(forward)]
struct Unit;

fn main() {}
