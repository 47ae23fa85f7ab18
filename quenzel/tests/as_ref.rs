//! `#[derive(AsRef)]` and `#[derive(AsMut)]` run by the real compiler; every
//! conversion is called.

#![allow(dead_code)]

use quenzel::{AsMut, AsRef};

mod plain {
    use super::*;

    #[derive(AsRef, AsMut)]
    struct Name(String);

    #[derive(AsRef, AsMut)]
    struct Pair {
        id: u32,
        label: String,
    }

    #[derive(AsRef, AsMut)]
    struct Raw {
        r#type: u8,
    }

    #[test]
    fn fields_serve_their_own_types() {
        let mut n = Name("ada".to_owned());
        assert_eq!(AsRef::<String>::as_ref(&n), "ada");
        AsMut::<String>::as_mut(&mut n).push_str(" lovelace");
        assert_eq!(n.0, "ada lovelace");

        let mut p = Pair { id: 7, label: "x".to_owned() };
        assert_eq!(*AsRef::<u32>::as_ref(&p), 7);
        assert_eq!(AsRef::<String>::as_ref(&p), "x");
        *AsMut::<u32>::as_mut(&mut p) += 1;
        AsMut::<String>::as_mut(&mut p).push('y');
        assert_eq!((p.id, p.label.as_str()), (8, "xy"));

        let mut r = Raw { r#type: 1 };
        *r.as_mut() = 2;
        assert_eq!(*r.as_ref(), 2u8);
    }

    #[derive(AsRef, AsMut)]
    struct Marked {
        #[as_ref]
        #[as_mut]
        name: String,
        // Not marked: no impl, so `u64` does not clash with anything.
        count: u64,
    }

    #[derive(AsRef, AsMut)]
    struct Skipped(#[as_ref(skip)] #[as_mut(ignore)] String, Vec<u8>);

    #[test]
    fn marks_and_skips_choose_the_fields() {
        let mut m = Marked { name: "a".to_owned(), count: 0 };
        m.as_mut().push('b');
        let name: &String = m.as_ref();
        assert_eq!(name, "ab");

        let mut s = Skipped("no".to_owned(), vec![1]);
        s.as_mut().push(2);
        let bytes: &Vec<u8> = s.as_ref();
        assert_eq!(bytes, &[1, 2]);
    }

    #[derive(AsRef, AsMut)]
    struct Borrowed<'a, T: Clone>
    where
        T: PartialEq,
    {
        items: &'a mut [T],
    }

    #[test]
    fn generics_are_kept() {
        let mut data = [1, 2];
        let mut b = Borrowed { items: &mut data };
        AsMut::<&mut [i32]>::as_mut(&mut b)[0] = 5;
        assert_eq!(AsRef::<&mut [i32]>::as_ref(&b), &[5, 2]);
    }
}

mod forward {
    use super::*;

    #[derive(AsRef, AsMut)]
    #[as_ref(forward)]
    #[as_mut(forward)]
    struct Text(String);

    #[derive(AsRef, AsMut)]
    struct Items<T> {
        #[as_ref(forward)]
        #[as_mut(forward)]
        items: Vec<T>,
    }

    #[test]
    fn every_view_of_the_field_type() {
        let mut t = Text("hi".to_owned());
        let s: &str = t.as_ref();
        let bytes: &[u8] = t.as_ref();
        let os: &std::ffi::OsStr = t.as_ref();
        assert_eq!((s, bytes, os), ("hi", &b"hi"[..], std::ffi::OsStr::new("hi")));
        let m: &mut str = t.as_mut();
        m.make_ascii_uppercase();
        assert_eq!(t.0, "HI");

        let mut i = Items { items: vec!['a', 'b'] };
        let slice: &[char] = i.as_ref();
        assert_eq!(slice, ['a', 'b']);
        let slice: &mut [char] = i.as_mut();
        slice.reverse();
        let vec: &Vec<char> = i.as_ref();
        assert_eq!(vec, &['b', 'a']);
    }
}

mod type_lists {
    use super::*;

    #[derive(AsRef, AsMut)]
    #[as_ref(str, [u8], String)]
    #[as_mut(str, String)]
    struct Owned(String);

    type Bytes = Vec<u8>;

    #[derive(AsRef, AsMut)]
    struct Buffer {
        // `Bytes` is another name for the field type: identity, not `AsRef`.
        #[as_ref([u8], Bytes)]
        #[as_mut([u8], Bytes)]
        data: Vec<u8>,
        len: usize,
    }

    #[derive(AsRef, AsMut)]
    #[as_ref(i32)]
    #[as_mut(i32)]
    struct Generic<T>(T);

    #[derive(AsRef)]
    #[as_ref(T)]
    struct Same<T>(T);

    #[derive(AsRef)]
    #[as_ref(str)]
    struct Ref<'a>(&'a str);

    #[test]
    fn listed_types_through_the_fields_own_as_ref() {
        let mut o = Owned("ab".to_owned());
        let s: &str = o.as_ref();
        let b: &[u8] = o.as_ref();
        let own: &String = o.as_ref();
        assert_eq!((s, b, own.as_str()), ("ab", &b"ab"[..], "ab"));
        let m: &mut str = o.as_mut();
        m.make_ascii_uppercase();
        AsMut::<String>::as_mut(&mut o).push('!');
        assert_eq!(o.0, "AB!");

        let mut buf = Buffer { data: vec![1, 2, 3], len: 3 };
        AsMut::<[u8]>::as_mut(&mut buf)[0] = 9;
        AsMut::<Bytes>::as_mut(&mut buf).push(4);
        let slice: &[u8] = buf.as_ref();
        assert_eq!(slice, [9, 2, 3, 4]);
        let whole: &Bytes = buf.as_ref();
        assert_eq!(whole.len(), 4);

        struct Num(i32);
        impl AsRef<i32> for Num {
            fn as_ref(&self) -> &i32 {
                &self.0
            }
        }
        impl AsMut<i32> for Num {
            fn as_mut(&mut self) -> &mut i32 {
                &mut self.0
            }
        }
        let mut g = Generic(Num(3));
        *AsMut::<i32>::as_mut(&mut g) += 1;
        assert_eq!(*AsRef::<i32>::as_ref(&g), 4);
        let same = Same(Num(5));
        assert_eq!(AsRef::<Num>::as_ref(&same).0, 5);

        let r = Ref("xy");
        let s: &str = r.as_ref();
        assert_eq!(s, "xy");
    }
}
