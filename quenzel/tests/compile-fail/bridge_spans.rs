// Generated code keeps the spans of the input tokens it is made of: the
// compiler's note on `new` points at the field that became the parameter.
#[derive(quenzel::Constructor)]
struct Point {
    x: i32,
    y: i32,
}

fn main() {
    let _ = Point::new(1);
}
