//! The facade's own items, called the way the generated code calls them.

use quenzel::TryUnwrapError;

#[test]
fn try_unwrap_error_keeps_the_value_and_names_the_call() {
    let e = TryUnwrapError::<_>::new(vec![1, 2], stringify!(Shape), stringify!(Square), stringify!(try_unwrap_circle), );
    assert_eq!(e.to_string(), "called `Shape::try_unwrap_circle()` on a `Shape::Square` value");
    assert_eq!(
        format!("{e:?}"),
        r#"TryUnwrapError { input: [1, 2], enum_name: "Shape", variant_name: "Square", method_name: "try_unwrap_circle" }"#
    );
    let source: &dyn std::error::Error = &e;
    assert!(source.source().is_none());
    assert_eq!(e.input, [1, 2]);

    // The `_ref` and `_mut` forms hold the reference they were called on.
    let mut value = 5;
    let e = TryUnwrapError::<_>::new(&mut value, "E", "V", "try_unwrap_w_mut");
    *e.input += 1;
    assert_eq!(value, 6);
}

// `Conv` as `AsRef`/`AsMut` impls of the derives use it, written exactly as
// they expand.
#[allow(clippy::needless_borrow)]
mod conv {
    use quenzel::__private::{Conv, ExtractRef};

    fn extract<'a, T: ?Sized, U: ?Sized>(field: &'a T) -> &'a U
    where
        Conv<&'a T, U>: ExtractRef<Frm = &'a T, To = &'a U>,
    {
        let conv = <Conv<&T, U> as quenzel::core::default::Default>::default();
        conv.__extract_ref(field)
    }

    #[test]
    fn picks_the_fields_own_as_ref() {
        struct S(String);
        impl AsRef<str> for S {
            fn as_ref(&self) -> &str {
                use quenzel::__private::ExtractRef as _;
                let conv = <quenzel::__private::Conv<&String, str> as quenzel::core::default::Default>::default();
                (&&conv).__extract_ref(&self.0)
            }
        }
        impl AsRef<[u8]> for S {
            fn as_ref(&self) -> &[u8] {
                use quenzel::__private::ExtractRef as _;
                let conv = <quenzel::__private::Conv<&String, [u8]> as quenzel::core::default::Default>::default();
                (&&conv).__extract_ref(&self.0)
            }
        }
        let s = S("abc".into());
        assert_eq!(AsRef::<str>::as_ref(&s), "abc");
        assert_eq!(AsRef::<[u8]>::as_ref(&s), b"abc");
        assert_eq!(extract::<Vec<u8>, [u8]>(&vec![1u8]), [1u8]);
    }

    // A type that is its own `AsRef` target, but answers with another value:
    // the identity must win over it.
    struct Odd(u8);
    static OTHER: Odd = Odd(99);
    impl AsRef<Odd> for Odd {
        fn as_ref(&self) -> &Odd {
            &OTHER
        }
    }
    impl AsMut<Odd> for Odd {
        fn as_mut(&mut self) -> &mut Odd {
            unreachable!("the identity is taken")
        }
    }
    type Alias = Odd;

    #[test]
    fn identity_where_the_types_are_the_same() {
        struct W(Odd);
        impl AsRef<Alias> for W {
            fn as_ref(&self) -> &Alias {
                use quenzel::__private::ExtractRef as _;
                let conv = <quenzel::__private::Conv<&Odd, Alias> as quenzel::core::default::Default>::default();
                (&&conv).__extract_ref(&self.0)
            }
        }
        impl AsMut<Alias> for W {
            fn as_mut(&mut self) -> &mut Alias {
                use quenzel::__private::ExtractRef as _;
                let conv = <quenzel::__private::Conv<&mut Odd, Alias> as quenzel::core::default::Default>::default();
                (&&conv).__extract_ref(&mut self.0)
            }
        }
        let mut w = W(Odd(1));
        assert_eq!(AsRef::<Alias>::as_ref(&w).0, 1);
        AsMut::<Alias>::as_mut(&mut w).0 = 2;
        assert_eq!(w.0 .0, 2);
        // Without the double reference, only the field's own conversion applies.
        assert_eq!(extract::<Odd, Odd>(&w.0).0, 99);
    }

    #[test]
    fn picks_the_fields_own_as_mut() {
        struct S(Vec<u8>);
        impl AsMut<[u8]> for S {
            fn as_mut(&mut self) -> &mut [u8] {
                use quenzel::__private::ExtractRef as _;
                let conv = <quenzel::__private::Conv<&mut Vec<u8>, [u8]> as quenzel::core::default::Default>::default();
                (&&conv).__extract_ref(&mut self.0)
            }
        }
        let mut s = S(vec![1, 2]);
        AsMut::<[u8]>::as_mut(&mut s)[0] = 7;
        assert_eq!(s.0, [7, 2]);
    }
}
