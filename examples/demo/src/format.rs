//! The formatting derives: `Display` and the seven other traits of `core::fmt`,
//! and the conversions `Into`, `AsRef` and `AsMut`.

use quenzel::{AsMut, AsRef, Binary, Display, Into, LowerExp, LowerHex, Octal, Pointer, UpperExp, UpperHex};

/// One field: every trait formats it, the caller's flags passed on.
#[derive(Display, Binary, Octal, LowerHex, UpperHex, LowerExp, UpperExp)]
struct Mask(u32);

#[derive(Display)]
#[display("{name} <{email}>")]
struct Contact {
    name: &'static str,
    email: &'static str,
}

/// A shared format wraps each variant's own; unit variants write their name.
#[derive(Display)]
#[display("[{_variant}]")]
#[display(rename_all = "kebab-case")]
enum Status {
    #[display("busy until {_0}h")]
    Busy(u8),
    OutToLunch,
}

#[derive(Pointer)]
struct Handle<'a>(&'a u8);

#[derive(Into, AsRef, AsMut)]
struct Celsius(f64);

pub fn show() {
    let m = Mask(0b1011);
    println!("Mask(11): {m} {m:#b} {m:o} {m:#x} {m:X} {m:08}");
    println!("Mask as exponents: {:e} {:E}", Mask(1500), Mask(1500));
    let c = Contact { name: "Ada", email: "ada@example.org" };
    println!("Contact: {c}");
    println!("Status: {} {}", Status::Busy(14), Status::OutToLunch);
    let byte = 7u8;
    let same = format!("{:p}", Handle(&byte)) == format!("{:p}", &byte);
    println!("Handle formats as the address of its byte: {same}");

    let mut t = Celsius(21.0);
    *t.as_mut() += 0.5;
    let r: &f64 = t.as_ref();
    println!("Celsius as_ref after as_mut: {r}");
    let raw: f64 = t.into();
    println!("Celsius into f64: {raw}");
}
