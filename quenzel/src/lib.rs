//! Derives for the standard conversion, formatting and access traits:
//! `From`, `Into`, `AsRef`, `AsMut`, `Constructor`, `Display` and the seven
//! other formatting traits, `Deref`, `DerefMut`, `IsVariant`, `Unwrap` and
//! `TryUnwrap`.
//!
//! ```
//! #[derive(quenzel::Constructor)]
//! struct Point {
//!     x: i32,
//!     y: i32,
//! }
//!
//! let p = Point::new(1, 2);
//! assert_eq!((p.x, p.y), (1, 2));
//! ```
//!
//! The generated code names the items of this crate (`quenzel::core::...`,
//! `quenzel::with_trait::Deref`, `quenzel::TryUnwrapError`), so it builds in
//! `no_std` crates too.

#![no_std]

pub use core;

pub use quenzel_derive::{
    AsMut, AsRef, Binary, Constructor, Deref, DerefMut, Display, From, Into, IsVariant, LowerExp, LowerHex,
    Octal, Pointer, TryUnwrap, Unwrap, UpperExp, UpperHex,
};

/// The traits of the derives that share their name with the derive macro.
pub mod with_trait {
    pub use core::ops::{Deref, DerefMut};
}

mod try_unwrap;
pub use try_unwrap::TryUnwrapError;

#[doc(hidden)]
pub mod __private {
    pub use crate::conv::{Conv, ExtractRef};
}

mod conv;
