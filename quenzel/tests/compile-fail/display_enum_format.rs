#[derive(quenzel::LowerHex)]
enum NoFormat {
    A(u8),
    B,
}

#[derive(quenzel::Octal)]
#[octal("<{_variant}>")]
enum Wrapping {
    A(u8),
    #[octal("b")]
    B,
    #[doc = "no format of its own"]
    C,
}

#[derive(quenzel::Display)]
#[display("{_variant:>8}")]
enum Aligned {
    A,
}

#[derive(quenzel::Display)]
#[display("{} {_variant:x}", 1)]
enum Hex {
    A,
}

fn main() {}
