#[derive(quenzel::Into)]
struct Config {
    #[into(skip)]
    #[into(ignore)]
    name: String,
    size: u32,
}

fn main() {}
