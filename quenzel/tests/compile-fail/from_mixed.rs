#[derive(quenzel::From)]
enum Event {
    #[from(skip)]
    #[from(forward)]
    Message(String),
    Key(char),
}

fn main() {}
