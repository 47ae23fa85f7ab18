#[derive(quenzel::Deref)]
struct Name {
    #[deref]
    #[deref(forward)]
    inner: String,
}

fn main() {}
