#[derive(quenzel::AsRef)]
enum Either {
    Left(String),
    Right(String),
}

fn main() {}
