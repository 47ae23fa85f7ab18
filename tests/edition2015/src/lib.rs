//! Every available derive on items that use the identifiers later editions
//! reserved, checked at run time.
#![allow(non_camel_case_types)]

#[derive(quenzel::Constructor, quenzel::From, quenzel::Into, Debug, PartialEq)]
pub struct S {
    async: u8,
    dyn: u16,
}

#[derive(quenzel::AsRef, quenzel::AsMut)]
pub struct Refs {
    #[as_ref]
    #[as_mut]
    await: String,
    pub try: Vec<u8>,
}

// A path that starts with `dyn`, beside a trait object.
pub mod dyn {
    #[derive(Debug)]
    pub struct Meters(pub u8);
}

#[derive(quenzel::From, Debug)]
pub enum E {
    async(dyn::Meters),
    await { try: i8 },
    Boxed(Box<dyn std::fmt::Debug>),
}

#[derive(quenzel::From, quenzel::Constructor, Debug, PartialEq)]
pub struct G<try>(try);

#[derive(quenzel::Display, quenzel::LowerHex)]
#[display("{async}/{dyn}")]
#[lower_hex("{async:x}")]
pub struct F {
    async: u8,
    dyn: &'static str,
}

#[derive(quenzel::Deref, quenzel::DerefMut)]
pub struct W {
    dyn: String,
}

#[derive(quenzel::IsVariant, quenzel::Unwrap, quenzel::TryUnwrap, quenzel::Display, Debug, PartialEq)]
#[unwrap(ref)]
pub enum V {
    #[display("async {_0}")]
    async(u8),
    #[display("await {_0}")]
    await(u16),
    dyn,
}

#[cfg(test)]
mod tests {
    use super::*;

    #[test]
    fn constructor_from_and_into() {
        let s = S::new(1, 2);
        assert_eq!(s, S { async: 1, dyn: 2 });
        assert_eq!(S::from((1, 2)), s);
        let (a, d): (u8, u16) = s.into();
        assert_eq!((a, d), (1, 2));
        assert_eq!(G::from('x'), G::new('x'));
    }

    #[test]
    fn as_ref_and_as_mut() {
        let mut r = Refs { await: "a".to_owned(), try: vec![1] };
        AsMut::<String>::as_mut(&mut r).push('b');
        assert_eq!(AsRef::<String>::as_ref(&r), "ab");
        assert_eq!(r.try, [1]);
    }

    #[test]
    fn formatting() {
        let f = F { async: 255, dyn: "d" };
        assert_eq!(format!("{} {:x}", f, f), "255/d ff");
        assert_eq!(format!("{} {} {}", V::async(1), V::await(2), V::dyn), "async 1 await 2 dyn");
    }

    #[test]
    fn accessors() {
        let mut w = W { dyn: "a".to_owned() };
        w.push('b');
        assert_eq!(w.len(), 2);
        assert!(V::async(1).is_async() && V::dyn.is_dyn() && !V::dyn.is_await());
        assert_eq!(V::await(3).unwrap_await(), 3);
        assert_eq!(*V::async(4).unwrap_async_ref(), 4);
        assert_eq!(V::dyn.try_unwrap_async().unwrap_err().input, V::dyn);
    }

    #[test]
    fn enum_variants() {
        assert_eq!(format!("{:?}", E::from(dyn::Meters(3))), "async(Meters(3))");
        assert_eq!(format!("{:?}", E::from(7i8)), "await { try: 7 }");
        let boxed: Box<dyn std::fmt::Debug> = Box::new(1u8);
        assert_eq!(format!("{:?}", E::from(boxed)), "Boxed(1)");
    }
}
