#[derive(Constructor)]
struct Pair<T: Copy>(pub T, #[from] u8) where T: Default;
