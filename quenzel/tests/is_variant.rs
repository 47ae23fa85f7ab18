//! `#[derive(IsVariant)]` run by the real compiler; every method is called.

#![allow(dead_code)]

use quenzel::IsVariant;

#[derive(IsVariant)]
enum Maybe<T> {
    Nothing,
    Just(T),
}

#[derive(IsVariant)]
enum Parsed<'a, T: Clone>
where
    T: Copy,
{
    XMLParser { depth: usize },
    V2(&'a T),
    Foo2Bar(),
    r#Match,
    #[is_variant(ignore)]
    Hidden,
}

#[derive(IsVariant)]
enum Empty {}

#[test]
fn tells_the_variant() {
    let n: Maybe<u8> = Maybe::Nothing;
    let j = Maybe::Just(1u8);
    assert!(n.is_nothing() && !n.is_just());
    assert!(j.is_just() && !j.is_nothing());

    let x = 5u8;
    let values = [Parsed::XMLParser { depth: 1 }, Parsed::V2(&x), Parsed::Foo2Bar(), Parsed::Match, Parsed::Hidden];
    let table: Vec<[bool; 4]> =
        values.iter().map(|p| [p.is_xml_parser(), p.is_v_2(), p.is_foo_2_bar(), p.is_match()]).collect();
    assert_eq!(
        table,
        [
            [true, false, false, false],
            [false, true, false, false],
            [false, false, true, false],
            [false, false, false, true],
            [false, false, false, false],
        ]
    );
}

// The methods are `const`.
const JUST: bool = Maybe::Just(3).is_just();

#[test]
fn works_in_const_context() {
    assert!(JUST);
}
