//! What the `AsRef` and `AsMut` derives expand to when a listed type is not
//! the field's own type and neither mentions the item's generics:
//!
//! ```text
//! use quenzel::__private::ExtractRef as _;
//! let conv = <quenzel::__private::Conv<&Field, Target> as quenzel::core::default::Default>::default();
//! (&&conv).__extract_ref(&self.field)
//! ```
//!
//! Method lookup on `&&Conv` tries the impl for `&Conv` first, which only
//! exists when `Field` and `Target` are the same type (a type alias, say),
//! and returns the field itself; otherwise it dereferences once and takes
//! the impl for `Conv`, the field's own `AsRef<Target>` (or `AsMut`).

use core::marker::PhantomData;

/// Selects the conversion from `Frm` (`&Field` or `&mut Field`) to `To`.
pub struct Conv<Frm: ?Sized, To: ?Sized>(PhantomData<Frm>, PhantomData<To>);

impl<Frm: ?Sized, To: ?Sized> Default for Conv<Frm, To> {
    #[inline]
    fn default() -> Self {
        Conv(PhantomData, PhantomData)
    }
}

/// The conversion that [`Conv`] selects.
pub trait ExtractRef {
    /// The field reference taken.
    type Frm;
    /// The reference given back.
    type To;

    fn __extract_ref(&self, frm: Self::Frm) -> Self::To;
}

impl<'a, T: ?Sized> ExtractRef for &Conv<&'a T, T> {
    type Frm = &'a T;
    type To = &'a T;

    #[inline]
    fn __extract_ref(&self, frm: &'a T) -> &'a T {
        frm
    }
}

impl<'a, T: ?Sized + AsRef<U>, U: ?Sized + 'a> ExtractRef for Conv<&'a T, U> {
    type Frm = &'a T;
    type To = &'a U;

    #[inline]
    fn __extract_ref(&self, frm: &'a T) -> &'a U {
        frm.as_ref()
    }
}

impl<'a, T: ?Sized> ExtractRef for &Conv<&'a mut T, T> {
    type Frm = &'a mut T;
    type To = &'a mut T;

    #[inline]
    fn __extract_ref(&self, frm: &'a mut T) -> &'a mut T {
        frm
    }
}

impl<'a, T: ?Sized + AsMut<U>, U: ?Sized + 'a> ExtractRef for Conv<&'a mut T, U> {
    type Frm = &'a mut T;
    type To = &'a mut U;

    #[inline]
    fn __extract_ref(&self, frm: &'a mut T) -> &'a mut U {
        frm.as_mut()
    }
}
