//! `#[derive(From)]` run by the real compiler; every conversion is called.

#![allow(dead_code)]

use quenzel::From;

mod structs {
    use super::*;

    #[derive(From, Debug, PartialEq)]
    struct Int(i32);

    #[derive(From, Debug, PartialEq)]
    struct Point {
        x: i32,
        y: i32,
    }

    #[derive(From, Debug, PartialEq)]
    struct Triple(u8, String, bool);

    #[derive(From, Debug, PartialEq)]
    struct Unit;

    #[derive(From, Debug, PartialEq)]
    struct EmptyTuple();

    #[derive(From, Debug, PartialEq)]
    struct EmptyBraces {}

    #[derive(From, Debug, PartialEq)]
    struct Raw {
        r#type: u8,
    }

    #[test]
    fn plain_impls_take_the_field_types() {
        assert_eq!(Int::from(5), Int(5));
        let i: Int = 7.into();
        assert_eq!(i, Int(7));
        assert_eq!(Point::from((1, 2)), Point { x: 1, y: 2 });
        assert_eq!(Triple::from((1, "a".to_owned(), true)), Triple(1, "a".to_owned(), true));
        assert_eq!(Unit::from(()), Unit);
        assert_eq!(EmptyTuple::from(()), EmptyTuple());
        assert_eq!(EmptyBraces::from(()), EmptyBraces {});
        assert_eq!(Raw::from(3), Raw { r#type: 3 });
    }

    #[derive(From, Debug, PartialEq)]
    struct Borrowed<'a, T: Clone, const N: usize>
    where
        T: PartialEq,
    {
        items: &'a [T; N],
    }

    #[test]
    fn generics_are_kept() {
        let data = [1, 2, 3];
        assert_eq!(Borrowed::from(&data), Borrowed { items: &data });
    }

    #[derive(From, Debug, PartialEq)]
    #[from(forward)]
    struct Name(String);

    #[derive(From, Debug, PartialEq)]
    #[from(forward)]
    struct Wrapper<T>(Vec<T>);

    #[derive(From, Debug, PartialEq)]
    #[from(forward)]
    struct Wide {
        a: i64,
        b: String,
    }

    #[derive(From, Debug, PartialEq)]
    #[from(forward)]
    struct Nothing;

    #[test]
    fn forward_accepts_what_each_field_converts_from() {
        assert_eq!(Name::from("ada"), Name("ada".to_owned()));
        assert_eq!(Name::from('x'), Name("x".to_owned()));
        assert_eq!(Wrapper::from([1, 2]), Wrapper(vec![1, 2]));
        assert_eq!(Wrapper::from(&[3u8][..]), Wrapper(vec![3u8]));
        assert_eq!(Wide::from((5i8, "b")), Wide { a: 5, b: "b".to_owned() });
        assert_eq!(Wide::from((5u32, 'c')), Wide { a: 5, b: "c".to_owned() });
        assert_eq!(Nothing::from(()), Nothing);
    }

    #[derive(From, Debug, PartialEq)]
    #[from(u8, u16)]
    #[from(u32)]
    struct Id(u32);

    #[derive(From, Debug, PartialEq)]
    #[from((i16, i16), (i32, i32))]
    struct Pos {
        x: i64,
        y: i64,
    }

    #[derive(From, Debug, PartialEq)]
    #[from((i64, i64), [i64; 2])]
    struct Pair((i64, i64));

    #[derive(From, Debug, PartialEq)]
    #[from(&str, char)]
    struct Text(String);

    #[derive(From, Debug, PartialEq)]
    #[from()]
    struct NoImpl(i32);

    impl From<i32> for NoImpl {
        fn from(v: i32) -> Self {
            NoImpl(v * 10)
        }
    }

    #[test]
    fn type_lists_convert_through_the_field_types() {
        assert_eq!(Id::from(1u8), Id(1));
        assert_eq!(Id::from(2u16), Id(2));
        assert_eq!(Id::from(3u32), Id(3));
        assert_eq!(Pos::from((1i16, -2i16)), Pos { x: 1, y: -2 });
        assert_eq!(Pos::from((3i32, 4i32)), Pos { x: 3, y: 4 });
        assert_eq!(Pair::from((1, 2)), Pair((1, 2)));
        assert_eq!(Pair::from([3, 4]), Pair((3, 4)));
        assert_eq!(Text::from("t"), Text("t".to_owned()));
        assert_eq!(Text::from('c'), Text("c".to_owned()));
        // An empty list generates nothing, so a hand-written impl fits.
        assert_eq!(NoImpl::from(2), NoImpl(20));
    }
}

mod enums {
    use super::*;

    #[derive(From, Debug, PartialEq)]
    enum Value {
        Int(i64),
        Text { text: String },
        Pair(u8, u8),
        Nothing,
        Empty(),
    }

    #[test]
    fn every_variant_with_fields_converts() {
        assert_eq!(Value::from(3i64), Value::Int(3));
        assert_eq!(Value::from("x".to_owned()), Value::Text { text: "x".to_owned() });
        assert_eq!(Value::from((1u8, 2u8)), Value::Pair(1, 2));
    }

    #[derive(From, Debug, PartialEq)]
    enum Marked {
        #[from]
        Small(u8),
        Other(u8),
        #[from]
        Nothing,
    }

    impl From<()> for Value {
        fn from(_: ()) -> Self {
            Value::Nothing
        }
    }

    #[test]
    fn marked_variants_alone_convert() {
        assert_eq!(Marked::from(1u8), Marked::Small(1));
        assert_eq!(Marked::from(()), Marked::Nothing);
        // No impl came for the unit variants of `Value`, so this one fits.
        assert_eq!(Value::from(()), Value::Nothing);
    }

    #[derive(From, Debug, PartialEq)]
    enum Event {
        Key(char),
        #[from(skip)]
        Repeat(char),
        #[from(ignore)]
        Code(char),
        Message(String),
    }

    #[test]
    fn skip_and_ignore_leave_a_variant_out() {
        assert_eq!(Event::from('k'), Event::Key('k'));
        assert_eq!(Event::from("hi".to_owned()), Event::Message("hi".to_owned()));
    }

    #[derive(From, Debug, PartialEq)]
    enum Label<T> {
        #[from(forward)]
        Text(String),
        Code(T),
    }

    #[derive(From, Debug, PartialEq)]
    enum Number {
        #[from(i8, i16, i32)]
        Big(i64),
        #[from((u8, u8))]
        Pair { hi: u16, lo: u16 },
        #[from(i64)]
        Unit,
        Other(u64),
    }

    #[test]
    fn forward_and_type_lists_on_variants() {
        assert_eq!(Label::<u8>::from("t"), Label::Text("t".to_owned()));
        assert_eq!(Number::from(-1i8), Number::Big(-1));
        assert_eq!(Number::from(-2i16), Number::Big(-2));
        assert_eq!(Number::from(-3i32), Number::Big(-3));
        assert_eq!(Number::from((1u8, 2u8)), Number::Pair { hi: 1, lo: 2 });
        // The value is dropped: a unit variant has nowhere to put it.
        assert_eq!(Number::from(9i64), Number::Unit);
    }

    #[derive(From)]
    enum Never {}
}
