//! `#[derive(Into)]` run by the real compiler; every conversion is called.

#![allow(dead_code)]

use quenzel::Into;

mod owned {
    use super::*;

    #[derive(Into, Clone)]
    struct Meters(f64);

    #[derive(Into, Clone)]
    struct Point {
        x: i32,
        y: i32,
    }

    #[derive(Into)]
    struct Unit;

    #[derive(Into)]
    struct Named {
        name: String,
        #[into(skip)]
        cache: Vec<u8>,
        id: u32,
    }

    #[test]
    fn converts_into_the_tuple_of_the_field_types() {
        let m: f64 = Meters(2.5).into();
        assert_eq!(m, 2.5);
        assert_eq!(<(i32, i32)>::from(Point { x: 1, y: 2 }), (1, 2));
        let (x, y): (i32, i32) = Point { x: 3, y: 4 }.into();
        assert_eq!((x, y), (3, 4));
        let () = Unit.into();
        let named = Named { name: "a".to_owned(), cache: vec![1], id: 7 };
        assert_eq!(<(String, u32)>::from(named), ("a".to_owned(), 7));
    }

    #[derive(Into)]
    #[into(i64, i128, (f64,))]
    struct Small(i32);

    #[derive(Into)]
    #[into((i64, f64), (i32, f64))]
    struct Pair(i32, f32);

    #[test]
    fn listed_types_convert_field_by_field() {
        assert_eq!(i64::from(Small(-3)), -3);
        assert_eq!(i128::from(Small(4)), 4);
        assert_eq!(f64::from(Small(5)), 5.0);
        assert_eq!(<(i64, f64)>::from(Pair(1, 0.5)), (1, 0.5));
        assert_eq!(<(i32, f64)>::from(Pair(2, 1.5)), (2, 1.5));
    }
}

mod references {
    use super::*;

    #[derive(Into)]
    #[into(owned, ref, ref_mut)]
    struct Both(i32, String);

    #[test]
    fn ref_and_ref_mut_borrow_the_fields() {
        let mut both = Both(1, "a".to_owned());
        let (n, s): (&i32, &String) = (&both).into();
        assert_eq!((*n, s.as_str()), (1, "a"));
        let (n, s): (&mut i32, &mut String) = (&mut both).into();
        *n += 1;
        s.push('b');
        assert_eq!(<(i32, String)>::from(both), (2, "ab".to_owned()));
    }
}

mod fields {
    use super::*;

    #[derive(Into)]
    struct Config {
        #[into(ref)]
        name: String,
        #[into(owned(i64), ref(i32))]
        size: i32,
        flags: u8,
    }

    #[derive(Into)]
    #[into]
    struct Mixed {
        #[into(skip)]
        #[into(ref)]
        label: String,
        value: i32,
    }

    #[test]
    fn fields_convert_on_their_own() {
        let config = Config { name: "c".to_owned(), size: 3, flags: 0 };
        let name: &String = (&config).into();
        let size: &i32 = (&config).into();
        assert_eq!((name.as_str(), *size), ("c", 3));
        assert_eq!(i64::from(config), 3);

        let mixed = Mixed { label: "l".to_owned(), value: 9 };
        let label: &String = (&mixed).into();
        assert_eq!(label, "l");
        let value: i32 = mixed.into();
        assert_eq!(value, 9);
    }
}

mod generics {
    use super::*;

    #[derive(Into)]
    #[into(owned, ref)]
    struct Wrapper<'a, T: Clone, const N: usize>
    where
        T: PartialEq,
    {
        items: [T; N],
        tag: &'a str,
    }

    #[derive(Into)]
    struct Node<T> {
        value: T,
        next: Option<Box<Self>>,
    }

    #[test]
    fn generics_are_kept() {
        let w = Wrapper { items: [1u8, 2], tag: "t" };
        let (items, tag): (&[u8; 2], &&str) = (&w).into();
        assert_eq!((items, *tag), (&[1, 2], "t"));
        let (items, tag): ([u8; 2], &str) = w.into();
        assert_eq!((items, tag), ([1, 2], "t"));

        let node = Node { value: 1, next: Some(Box::new(Node { value: 2, next: None })) };
        let (value, next): (i32, Option<Box<Node<i32>>>) = node.into();
        assert_eq!((value, next.map(|n| n.value)), (1, Some(2)));
    }
}
