#[try_unwrap(owned, ref, ref_mut)]
enum Maybe<T> { Nothing, Just(T), #[try_unwrap(ignore)] Both(T, T) }
