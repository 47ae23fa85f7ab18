// Field defaults are still unstable; the compiler hands the item over anyway,
// and the derive cannot read it as a struct definition.
#[derive(quenzel::Constructor)]
struct Config {
    retries: u8 = 3,
    verbose: bool,
}

fn main() {}
