#[is_variant(ignore)]
#[unwrap(owned(), ref, ref_mut)]
#[deref(forward, not(forward), not(not(forward)))]
enum E<'a, T: Clone> where T: Copy {
    #[is_variant] #[deref] A(&'a T),
    #[unwrap(ignore)] #[deref(not(ignore))] B { #[deref] x: T, y: u8 },
    r#Match(),
    C = 3,
}
