//! `#[derive(Unwrap)]` and `#[derive(TryUnwrap)]` run by the real compiler:
//! the values they give, the panic of a failed `unwrap_*` and the value a
//! `TryUnwrapError` gives back.

#![allow(dead_code)]

use quenzel::{TryUnwrap, TryUnwrapError, Unwrap};

#[derive(Unwrap, TryUnwrap, Debug, PartialEq)]
#[unwrap(ref, ref_mut)]
#[try_unwrap(owned, ref, ref_mut)]
enum Shape<T> {
    Circle(T),
    Rect(T, T),
    Empty,
    #[unwrap(ignore)]
    #[try_unwrap(ignore)]
    Named { label: String },
}

#[test]
fn unwrap_gives_the_fields() {
    assert_eq!(Shape::Circle(2.5).unwrap_circle(), 2.5);
    assert_eq!(Shape::Rect(1, 2).unwrap_rect(), (1, 2));
    assert_eq!(Shape::<u8>::Empty.unwrap_empty(), ());

    let mut r = Shape::Rect(1, 2);
    assert_eq!(r.unwrap_rect_ref(), (&1, &2));
    let (w, h) = r.unwrap_rect_mut();
    *w = 10;
    *h += 1;
    assert_eq!(r, Shape::Rect(10, 3));
}

#[test]
fn a_failed_unwrap_panics_with_the_method_and_the_variant() {
    let failed = std::panic::catch_unwind(|| Shape::Circle(1).unwrap_rect());
    let message = failed.unwrap_err();
    assert_eq!(
        message.downcast_ref::<String>().map(String::as_str).or(message.downcast_ref::<&str>().copied()),
        Some("called `Shape::unwrap_rect()` on a `Shape::Circle` value")
    );

    // The ignored variant has no method but is named when met.
    let named = Shape::<u8>::Named { label: "x".into() };
    let failed = std::panic::catch_unwind(|| named.unwrap_empty_ref().clone());
    let message = failed.unwrap_err();
    assert_eq!(
        message.downcast_ref::<String>().map(String::as_str).or(message.downcast_ref::<&str>().copied()),
        Some("called `Shape::unwrap_empty_ref()` on a `Shape::Named` value")
    );
}

#[test]
#[should_panic(expected = "called `Shape::unwrap_empty_mut()` on a `Shape::Rect` value")]
fn the_mut_form_panics_too() {
    Shape::Rect(1, 2).unwrap_empty_mut();
}

#[test]
fn try_unwrap_gives_the_fields_or_the_value_back() {
    assert_eq!(Shape::Circle(2).try_unwrap_circle().unwrap(), 2);
    assert_eq!(Shape::Rect(1, 2).try_unwrap_rect_ref().unwrap(), (&1, &2));

    let err: TryUnwrapError<Shape<i32>> = Shape::Rect(3, 4).try_unwrap_circle().unwrap_err();
    assert_eq!(err.to_string(), "called `Shape::try_unwrap_circle()` on a `Shape::Rect` value");
    assert_eq!(err.input, Shape::Rect(3, 4));

    let mut e = Shape::<i32>::Empty;
    let err: TryUnwrapError<&mut Shape<i32>> = e.try_unwrap_circle_mut().unwrap_err();
    assert_eq!(err.to_string(), "called `Shape::try_unwrap_circle_mut()` on a `Shape::Empty` value");
    *err.input = Shape::Circle(5);
    assert_eq!(e.try_unwrap_circle_ref().ok(), Some(&5));

    let named = Shape::<i32>::Named { label: "n".into() };
    let err = named.try_unwrap_empty_ref().unwrap_err();
    assert_eq!(err.input, &Shape::Named { label: "n".into() });
    assert_eq!(err.to_string(), "called `Shape::try_unwrap_empty_ref()` on a `Shape::Named` value");
}

// Only the owned form by default, and a generic enum with a where clause.
#[derive(Unwrap, TryUnwrap)]
enum Pair<'a, K: Clone>
where
    K: Copy,
{
    SomeValue(&'a K, u8),
    V2,
}

#[test]
fn snake_case_names_on_generic_enums() {
    let k = 7u32;
    assert_eq!(Pair::SomeValue(&k, 1).unwrap_some_value(), (&7, 1));
    Pair::<u32>::V2.unwrap_v_2();
    assert!(Pair::<u32>::V2.try_unwrap_some_value().is_err());
    assert!(Pair::SomeValue(&k, 1).try_unwrap_v_2().is_err());
}
