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

// The first string is quoted in the message as it reads, inner quotes and
// all; a string after an identifier is not quoted.
#[derive(quenzel::Display)]
#[display(fmt = "say \"{}\"", a)]
struct Quoted {
    a: u8,
}

#[derive(quenzel::Display)]
#[display(fmt = a, "{}")]
struct IdentFirst {
    a: u8,
}

fn main() {}
