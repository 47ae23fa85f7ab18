#[derive(quenzel::Display)]
#[display]
struct PathOnly(u8);

#[derive(quenzel::Display)]
#[display = "x"]
struct NameValue(u8);

#[derive(quenzel::Display)]
#[display()]
struct EmptyList(u8);

#[derive(quenzel::Display)]
#[display(bind(T: Copy))]
struct UnknownHead(u8);

#[derive(quenzel::Display)]
#[display(bound::inner(u8: Copy))]
struct LongHead(u8);

#[derive(quenzel::Display)]
#[display(bound(u8: Copy), "a")]
struct Leftover(u8);

// A format whose arguments do not read is reported by the other grammar.
#[derive(quenzel::Display)]
#[display("{}", , x)]
struct BadArgument(u8);

fn main() {}
