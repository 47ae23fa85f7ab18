//! `#[derive(Constructor)]` with the real compiler: every struct shape gets an
//! inherent `const fn new` that takes its fields in declaration order.
#![deny(non_snake_case, unused_attributes)]

use quenzel::Constructor;

#[derive(Constructor, Debug, PartialEq)]
struct MyInts(i32, i32);

#[derive(Constructor, Debug, PartialEq)]
struct Point2D {
    x: i32,
    y: i32,
}

#[derive(Constructor, Debug, PartialEq)]
struct Unit;

#[derive(Constructor, Debug, PartialEq)]
struct Empty {}

#[derive(Constructor, Debug, PartialEq)]
struct EmptyTuple();

#[derive(Constructor, Debug, PartialEq)]
struct Window<'a, T: Clone, const N: usize>
where
    T: Copy,
{
    items: &'a [T; N],
    label: &'a str,
}

#[derive(Constructor, Debug, PartialEq)]
struct Defaulted<T = i32, const N: usize = 2>([T; N]);

#[derive(Constructor, Debug, PartialEq)]
struct Outlives<'a, 'b: 'a, T: ?Sized>(&'a T, &'b T);

#[derive(Constructor, Debug, PartialEq)]
struct Wrapped<T>(T, Vec<T>)
where
    T: Default + PartialEq;

#[derive(Constructor)]
struct Raw {
    r#type: u8,
    r#fn: fn(u8) -> u8,
}

// The item's `allow` reaches the generated parameter names too.
#[derive(Constructor, Debug, PartialEq)]
#[allow(non_snake_case)]
struct Shouting {
    LOUD: u8,
}

// Fields passed through macro_rules arrive in invisible groups.
macro_rules! wrapper {
    ($name:ident, $vis:vis, $ty:ty) => {
        #[derive(Constructor, Debug, PartialEq)]
        $vis struct $name {
            $vis value: $ty,
        }
    };
}
wrapper!(Bytes, pub, Vec<u8>);
wrapper!(Pair, , (u8, char));

const ORIGIN: Point2D = Point2D::new(0, 0);
const INTS: MyInts = MyInts::new(-1, 7);
static WINDOW: Window<'static, u16, 3> = Window::new(&[1, 2, 3], "three");
const UNIT: Unit = Unit::new();

#[test]
fn tuple_and_named_structs_take_their_fields_in_order() {
    assert_eq!(MyInts::new(1, 2), MyInts(1, 2));
    assert_eq!(Point2D::new(3, 4), Point2D { x: 3, y: 4 });
    assert_eq!(Shouting::new(9), Shouting { LOUD: 9 });
    let raw = Raw::new(5, |x| x * 2);
    assert_eq!((raw.r#fn)(raw.r#type), 10);
}

#[test]
fn unit_and_empty_structs_take_nothing() {
    assert_eq!(Unit::new(), Unit);
    assert_eq!(Empty::new(), Empty {});
    assert_eq!(EmptyTuple::new(), EmptyTuple());
}

#[test]
fn generic_structs_keep_their_parameters_bounds_and_where_clauses() {
    let items = [1u8, 2, 3, 4];
    let w = Window::new(&items, "four");
    assert_eq!(w.items, &[1, 2, 3, 4]);
    assert_eq!(w.label, "four");

    let d: Defaulted = Defaulted::new([1, 2]);
    assert_eq!(d, Defaulted([1i32, 2]));
    assert_eq!(Defaulted::<char, 1>::new(['x']).0, ['x']);

    let long = String::from("long");
    let o = Outlives::new("short", long.as_str());
    assert_eq!((o.0, o.1), ("short", "long"));

    assert_eq!(Wrapped::new(1u8, vec![2]), Wrapped(1, vec![2]));
}

#[test]
fn macro_generated_structs() {
    assert_eq!(Bytes::new(vec![1]).value, [1]);
    assert_eq!(Pair::new((1, 'a')), Pair { value: (1, 'a') });
}

#[test]
fn constructors_run_in_const_context() {
    assert_eq!(ORIGIN, Point2D { x: 0, y: 0 });
    assert_eq!(INTS, MyInts(-1, 7));
    assert_eq!(WINDOW.items, &[1, 2, 3]);
    assert_eq!(UNIT, Unit);
    const fn doubled(x: i32) -> MyInts {
        MyInts::new(x, x * 2)
    }
    const D: MyInts = doubled(21);
    assert_eq!(D, MyInts(21, 42));
}
