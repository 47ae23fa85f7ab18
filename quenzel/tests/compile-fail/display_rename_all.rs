#[derive(quenzel::Display)]
#[display(rename_all = "snake")]
struct Unknown;

#[derive(quenzel::Display)]
#[display(rename_all = "snake case")]
struct Spaced;

#[derive(quenzel::Display)]
#[display(rename_all = snake_case)]
struct NotAString;

#[derive(quenzel::Display)]
#[display(rename_all::x = "snake_case")]
struct LongPath;

fn main() {}
