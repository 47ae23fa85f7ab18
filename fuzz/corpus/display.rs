#[display("{a} and {_0:?}", a = self.0)]
#[display(rename_all = "snake_case")]
enum Shape { #[display("circle {}", _0)] Circle(f64), Square { side: f64 } }
