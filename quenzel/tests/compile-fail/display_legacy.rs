#[derive(quenzel::Display)]
#[display(fmt = "{} -> {}", a, "b")]
struct Fmt {
    a: u8,
}

#[derive(quenzel::Display)]
enum OnVariant {
    #[display(fmt = "{}", _0)]
    A(u8),
}

#[derive(quenzel::Display)]
#[display("{}", a)]
#[display(bound = "T: Copy")]
struct Bound<T> {
    a: T,
}

fn main() {}
