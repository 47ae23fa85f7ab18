#[deref(forward)]
#[deref_mut(forward)]
struct Deref<T> { #[deref] #[deref_mut] inner: Vec<T>, _marker: core::marker::PhantomData<*const ()> }
