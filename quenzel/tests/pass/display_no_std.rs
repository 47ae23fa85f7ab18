// The formatting derives in a `no_std` crate: the generated code names only
// `quenzel::core`. (std is linked for the runtime of this test binary alone;
// nothing below names it.)
#![no_std]
extern crate std;

use core::fmt::{self, Write};
use quenzel::{Binary, Display, LowerExp, LowerHex, Octal, Pointer, UpperExp, UpperHex};

#[derive(Display, Binary, Octal, LowerHex, UpperHex)]
struct Num(u32);

#[derive(LowerExp, UpperExp)]
struct Float {
    value: f64,
}

#[derive(Pointer)]
struct Ptr<'a>(&'a u8);

#[derive(Display)]
#[display("<{_variant}>")]
#[display(rename_all = "snake_case")]
enum Shape<T> {
    UnitShape,
    #[display("{_0:p}")]
    At(&'static u8),
    Other(T),
}

#[derive(Display)]
#[display("{:x}", unsafe { self.int })]
union Bits {
    int: u32,
    float: f32,
}

// A fixed buffer: no allocation.
struct Buf {
    bytes: [u8; 64],
    len: usize,
}

impl Write for Buf {
    fn write_str(&mut self, s: &str) -> fmt::Result {
        let end = self.len + s.len();
        self.bytes.get_mut(self.len..end).ok_or(fmt::Error)?.copy_from_slice(s.as_bytes());
        self.len = end;
        Ok(())
    }
}

fn shown(args: fmt::Arguments<'_>) -> Buf {
    let mut buf = Buf { bytes: [0; 64], len: 0 };
    buf.write_fmt(args).unwrap();
    buf
}

fn same(args: fmt::Arguments<'_>, want: fmt::Arguments<'_>) {
    let (got, want) = (shown(args), shown(want));
    assert_eq!(got.bytes[..got.len], want.bytes[..want.len]);
}

static BYTE: u8 = 1;

fn main() {
    same(format_args!("{}|{:b}|{:o}|{:x}|{:X}", Num(10), Num(10), Num(10), Num(10), Num(10)), format_args!("10|1010|12|a|A"));
    same(format_args!("{:e} {:E}", Float { value: 0.5 }, Float { value: 0.5 }), format_args!("5e-1 5E-1"));
    same(format_args!("{:p}", Ptr(&BYTE)), format_args!("{:p}", &BYTE));
    same(format_args!("{}", Shape::<u8>::UnitShape), format_args!("<unit_shape>"));
    same(format_args!("{}", Shape::<u8>::At(&BYTE)), format_args!("<{:p}>", &BYTE));
    same(format_args!("{}", Shape::Other(3u8)), format_args!("<3>"));
    same(format_args!("{}", Bits { int: 255 }), format_args!("ff"));
    let _ = Bits { float: 0.0 };
}
