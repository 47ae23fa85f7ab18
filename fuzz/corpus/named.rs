/// Doc.
#[as_ref(forward)]
pub(crate) struct Named<'a, T: ?Sized + 'a, const N: usize = 3>
where
    for<'b> &'b T: Into<u8>,
{
    #[deref] pub a: &'a T,
    #[as_ref(ignore)] b: [u8; N],
    r#type: <T as Tr>::Out,
}
