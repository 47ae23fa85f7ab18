#[from(types(u16, "&str"))]
#[into(owned(types(i32)), ref, ref_mut)]
struct Wrapped { #[into(skip)] a: i32, #[from(forward)] b: String }
