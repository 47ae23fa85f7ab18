#[derive(quenzel::AsRef)]
struct Person {
    #[as_ref(ignore)]
    id: u64,
    #[as_ref]
    name: String,
}

fn main() {}
