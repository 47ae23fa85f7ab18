//! Tokens cross the bridge into the C++ core and back intact: lifetimes,
//! raw identifiers, literals with suffixes and escapes, nested and invisible
//! groups, and `$crate` paths from `macro_rules!`. With QUENZEL_BRIDGE_CHECK
//! set (tools/test.sh sets it), each call here is also checked against its
//! answer in plain records, so the tokens handed back as they came and the
//! call-site text must give exactly the same tokens, spacing and spans.

use quenzel::{Constructor, Display};

#[derive(Debug, PartialEq)]
pub struct Marker;

#[derive(Constructor)]
#[allow(clippy::type_complexity, reason = "a \"quoted\" reason\twith escapes")]
struct Everything<'a, T: Clone + 'a, const N: usize>
where
    T: Default,
{
    r#type: &'a [T; N],
    bytes: [u8; 0x2usize],
    text: &'static str,
    f: fn(i32) -> (i64, u8),
    nested: Option<Vec<(T, [u8; 1_0])>>,
    r#dyn: Option<&'a dyn Fn(&'a str) -> bool>,
}

macro_rules! through_macro {
    ($name:ident, $t:ty) => {
        #[derive(Constructor, Debug, PartialEq)]
        struct $name($t, $crate::Marker);
    };
}

through_macro!(ViaMacro, Vec<[u8; 2]>);

// Doc comments, a negative literal captured by `macro_rules!`, joint
// characters before identifiers and lifetimes (`::x`, `&'a`, `'static`) and
// a raw identifier as a type's generic parameter name.
macro_rules! with_literal {
    ($name:ident, $n:literal) => {
        /// An item with docs.
        #[derive(Constructor)]
        struct $name<'a, const M: i32 = $n> {
            /// A field with docs.
            #[doc = r"and a raw one"]
            len: [u8; ($n + 3) as usize],
            path: &'a ::core::primitive::str,
            r#static: &'static [i8; 1],
        }
    };
}

with_literal!(Negative, -1);

// A literal longer than the bridge's first buffer for the input, which
// grows in the middle of its text.
#[derive(Display)]
#[display("012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789{_0}")]
struct Long(i32);

fn double(x: i32) -> (i64, u8) {
    (i64::from(x) * 2, 0)
}

#[test]
fn every_token_kind_survives_the_round_trip() {
    let array = [7u16; 3];
    let e = Everything::new(&array, [1, 2], "x", double, Some(vec![(5, [0; 10])]), None);
    assert_eq!(e.r#type, &[7, 7, 7]);
    assert_eq!(e.bytes, [1, 2]);
    assert_eq!(e.text, "x");
    assert_eq!((e.f)(21), (42, 0));
    assert_eq!(e.nested.as_ref().unwrap()[0].1.len(), 10);
    assert!(e.r#dyn.is_none());

    assert_eq!(ViaMacro::new(vec![[1, 2]], Marker), ViaMacro(vec![[1, 2]], Marker));

    let n: Negative = Negative::new([0, 0], "p", &[-1]);
    assert_eq!((n.len, n.path, n.r#static), ([0, 0], "p", &[-1i8]));

    assert_eq!(Long(7).to_string(), "0123456789".repeat(150) + "7");
}
