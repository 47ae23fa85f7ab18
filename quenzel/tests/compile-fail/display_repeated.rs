#[derive(quenzel::Display)]
#[display("a")]
#[display(bound(u8: Copy))]
#[display("b")]
struct TwoFormats;

#[derive(quenzel::LowerHex)]
enum OnVariant {
    #[lower_hex("a")]
    #[lower_hex("b")]
    A,
}

#[derive(quenzel::Display)]
#[display(rename_all = "snake_case")]
#[display("a")]
#[display(rename_all = "kebab-case")]
struct TwoCases;

#[derive(quenzel::Display)]
enum CasesOnVariant {
    #[display(rename_all = "snake_case")]
    #[display(rename_all = "snake_case")]
    A,
}

fn main() {}
