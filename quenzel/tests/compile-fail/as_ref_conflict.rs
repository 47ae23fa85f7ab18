// Two fields of one type: the derive emits both impls and leaves the clash
// to the compiler.
#[derive(quenzel::AsRef)]
struct Span {
    start: usize,
    end: usize,
}

fn main() {}
