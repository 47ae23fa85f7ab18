#[derive(From, IsVariant, Unwrap)]
#[unwrap(ref, ref_mut)]
enum E<T> {
    #[from] A(T),
    #[from(skip)] B { x: i32, y: (u8, u16) },
    #[is_variant(ignore)] C = 3,
    D(Box<dyn Fn(&str) -> u8 + Send>, fn(i32) -> bool),
}
