#[derive(quenzel::From)]
#[from((i16, i16), (i32, i32))]
struct Point3 {
    x: i64,
    y: i64,
    z: i64,
}

fn main() {}
