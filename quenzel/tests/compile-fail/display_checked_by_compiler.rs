// The derive does not check format strings: the compiler does, on the
// generated code, and points into the attribute.
#[derive(quenzel::Display)]
#[display("{nope}")]
struct UnknownName(u8);

#[derive(quenzel::Display)]
#[display("{")]
struct Unbalanced(u8);

#[derive(quenzel::LowerHex)]
#[lower_hex("{} {}", _0)]
struct MissingArgument(u8);

fn main() {}
