#[derive(quenzel::Display)]
union Bits { int: u32, float: f32 }

#[derive(quenzel::Display)]
struct Pair(i32, i32);

#[derive(quenzel::UpperHex)]
struct Named { a: u8, b: u8 }

#[derive(quenzel::Display)]
enum Variant {
    One(u8),
    Two { a: u8, b: u8 },
}

// A wrapping format still needs the variant's own output.
#[derive(quenzel::Display)]
#[display("<{_variant}>")]
enum Wrapped {
    A(u8, u8),
}

fn main() {}
