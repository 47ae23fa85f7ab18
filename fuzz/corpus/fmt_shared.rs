#[display("{x:p} {:>8.3} {0:#x?} {{}} {_variant}", x = self.0, y = f::<A, B>(z), |a, b| a + b)]
#[display(bounds(T: Display, for<'a> &'a T: Debug,))]
#[display(where(T: Clone))]
enum E<T> { #[display("{_0:p}")] A(*const T), #[display(rename_all = "SCREAMING-KEBAB-CASE")] B, C { r#type: T } }
