//! `#[derive(Deref)]` and `#[derive(DerefMut)]` run by the real compiler;
//! every dereference is taken, through `*` and through method calls.

#![allow(dead_code)]

use quenzel::{Deref, DerefMut};

mod structs {
    use super::*;

    #[derive(Deref, DerefMut)]
    struct Name(String);

    #[derive(Deref, DerefMut)]
    struct Tagged<T> {
        #[deref]
        #[deref_mut]
        value: T,
        tag: &'static str,
    }

    #[derive(Deref, DerefMut)]
    struct Skipping(#[deref(ignore)] #[deref_mut(ignore)] u8, Vec<i32>);

    #[test]
    fn plain_fields_are_the_target() {
        let mut n = Name("ada".to_owned());
        n.push_str(" lovelace");
        assert_eq!(n.len(), 12);
        let s: &String = &n;
        assert_eq!(s, "ada lovelace");

        let mut t = Tagged { value: 41u64, tag: "answer" };
        *t += 1;
        assert_eq!(*t, 42);
        assert_eq!(t.tag, "answer");

        let mut sk = Skipping(9, vec![3, 1, 2]);
        sk.sort();
        assert_eq!(&*sk, &[1, 2, 3]);
        assert_eq!(sk.0, 9);
    }

    // Forwarded: the struct dereferences to what its field dereferences to.
    #[derive(Deref, DerefMut)]
    #[deref(forward)]
    #[deref_mut(forward)]
    struct Text(String);

    #[derive(Deref, DerefMut)]
    struct Items<T: Clone>
    where
        T: PartialOrd,
    {
        #[deref(forward)]
        #[deref_mut(forward)]
        items: Vec<T>,
        label: String,
    }

    #[test]
    fn forwarded_fields_dereference_once_more() {
        let mut t = Text("Hello".to_owned());
        let s: &str = &t;
        assert_eq!(s, "Hello");
        assert!(t.starts_with("He"));
        t.make_ascii_uppercase();
        assert_eq!(t.0, "HELLO");

        let mut i = Items { items: vec![3, 1, 2], label: String::new() };
        let slice: &[i32] = &i;
        assert_eq!(slice.len(), 3);
        i.sort();
        assert_eq!(i.first(), Some(&1));
        assert_eq!(i.iter().copied().fold(0, |a, b| a + b), 6);
    }
}

mod enums {
    use super::*;

    #[derive(Deref, DerefMut)]
    enum Either<T> {
        Left(T),
        Right { value: T },
    }

    // Two forwarded fields of different types with one target: `str`.
    #[derive(Deref)]
    enum Text {
        #[deref(forward)]
        Heap(Box<str>),
        #[deref(forward)]
        Owned(String),
    }

    #[derive(Deref, DerefMut)]
    #[deref(forward)]
    #[deref_mut(forward)]
    enum Owned {
        Text(String),
        Name(#[deref(ignore)] #[deref_mut(ignore)] u8, String),
    }

    #[test]
    fn each_variant_gives_its_field() {
        let mut l = Either::Left(1);
        let mut r = Either::Right { value: 2 };
        *l += 10;
        *r += 20;
        assert_eq!((*l, *r), (11, 22));

        let h = Text::Heap("heap".into());
        let o = Text::Owned("owned".to_owned());
        assert_eq!((h.len(), o.to_uppercase()), (4, "OWNED".to_owned()));

        let mut t = Owned::Text("a".to_owned());
        let mut n = Owned::Name(7, "b".to_owned());
        t.make_ascii_uppercase();
        n.make_ascii_uppercase();
        assert_eq!((&*t, &*n), ("A", "B"));
    }

    // No variant at all: `Deref` is written by hand, `DerefMut` derived.
    #[derive(DerefMut)]
    enum Never {}

    impl quenzel::with_trait::Deref for Never {
        type Target = u8;
        fn deref(&self) -> &u8 {
            match *self {}
        }
    }

    #[test]
    fn an_empty_enum_derives_deref_mut() {
        fn takes<T: quenzel::with_trait::DerefMut<Target = u8>>() {}
        takes::<Never>();
    }
}
