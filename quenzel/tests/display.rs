//! `#[derive(Display)]` and the seven other formatting derives run by the
//! real compiler; every impl is called through `format!`.

#![allow(dead_code)]

use quenzel::{Binary, Display, LowerExp, LowerHex, Octal, Pointer, UpperExp, UpperHex};

// Each row: what the derived impl printed, what it should have.
fn check<S: AsRef<str>>(rows: &[(String, S)]) {
    for (i, (got, want)) in rows.iter().enumerate() {
        assert_eq!(got, want.as_ref(), "row {i}");
    }
}

mod structs {
    use super::*;

    #[derive(Display)]
    struct Unit;

    #[derive(Display)]
    struct EmptyBraces {}

    #[derive(Display)]
    struct EmptyTuple();

    #[derive(Display)]
    struct MyInt(i32);

    #[derive(Display)]
    struct Named {
        inner: f64,
    }

    #[derive(Display)]
    struct Raw {
        r#type: u8,
    }

    #[derive(Display)]
    #[display("({x}, {y})")]
    struct Point {
        x: i32,
        y: i32,
    }

    #[derive(Display)]
    #[display("{_0}")]
    struct Transparent(i32);

    #[derive(Display)]
    #[display("{}", _0)]
    struct TransparentPositional(i32);

    #[derive(Display)]
    #[display("{_0:o}")]
    struct AsOctal(u32);

    #[derive(Display)]
    #[display("{_0:02b}")]
    struct Padded(u8);

    #[derive(Display)]
    #[display("<{_0}>")]
    struct Angled(i32);

    // `{type}` names the raw field: only a delegation to its binding compiles.
    #[derive(Display)]
    #[display("{type}")]
    struct RawNamed {
        r#type: u8,
    }

    // Attributes on fields are not read.
    #[derive(Display)]
    struct FieldAttr(#[display("ignored")] u8);

    #[test]
    fn implicit_formats() {
        check(&[
            (Unit.to_string(), "Unit"),
            (EmptyBraces {}.to_string(), "EmptyBraces"),
            (EmptyTuple().to_string(), "EmptyTuple"),
            (MyInt(-7).to_string(), "-7"),
            (Named { inner: 0.5 }.to_string(), "0.5"),
            (Raw { r#type: 3 }.to_string(), "3"),
            (FieldAttr(4).to_string(), "4"),
            (Point { x: 1, y: -2 }.to_string(), "(1, -2)"),
            (RawNamed { r#type: 9 }.to_string(), "9"),
        ]);
    }

    #[test]
    fn delegation_passes_the_formatter_through() {
        check(&[
            (format!("{:>6}", MyInt(42)), "    42"),
            (format!("{:<6}|", MyInt(42)), "42    |"),
            (format!("{:*^7}", MyInt(42)), "**42***"),
            (format!("{:+}", MyInt(42)), "+42"),
            (format!("{:06}", MyInt(-42)), "-00042"),
            (format!("{:.2}", Named { inner: 3.14159 }), "3.14"),
            (format!("{:8.3}", Named { inner: 2.5 }), "   2.500"),
            (format!("{:>5}", Transparent(1)), "    1"),
            (format!("{:>5}", TransparentPositional(1)), "    1"),
            (format!("{:#>5}", AsOctal(8)), "###10"),
            (format!("{:#5}", AsOctal(8)), " 0o10"),
        ]);
    }

    #[test]
    fn formats_with_their_own_layout_ignore_the_callers() {
        // `write!` and `write_str` do not look at the caller's options.
        check(&[
            (format!("{:>8}", Angled(1)), "<1>"),
            (format!("{:>8}", Padded(1)), "01"),
            (format!("{:>8}", Unit), "Unit"),
            (format!("{:>8}", Point { x: 0, y: 0 }), "(0, 0)"),
        ]);
    }

    fn pick<A: Into<u32>, B: Into<u32>>(a: A, b: B) -> u32 {
        a.into() + b.into()
    }

    trait Scaled<A, B> {
        fn scaled(&self) -> u32;
    }

    impl Scaled<u8, u16> for u8 {
        fn scaled(&self) -> u32 {
            u32::from(*self) * 10
        }
    }

    #[derive(Display)]
    #[display("{} and {x}, {0} {1}", a, b, x = c.len())]
    struct Args {
        a: u8,
        b: &'static str,
        c: Vec<u8>,
    }

    #[derive(Display)]
    #[display("{1}-{0}-{1}", a, b,)]
    struct Positions {
        a: u8,
        b: u8,
    }

    #[derive(Display)]
    #[display("{doubled} {}", self.a, doubled = a * 2)]
    struct Named2 {
        a: u8,
    }

    // Commas inside groups, turbofish and qualified paths stay inside their
    // argument; a comparison and `||` do not swallow the next argument.
    #[derive(Display)]
    #[display(
        "{}|{}|{}|{}|{}|{}",
        pick::<u8, u16>(*a, 2),
        <u8 as Scaled<u8, u16>>::scaled(a),
        *flag || false,
        [*a, 1].len(),
        *a < 3, flag
    )]
    struct Scanned {
        a: u8,
        flag: bool,
    }

    #[test]
    fn arguments_pass_through() {
        check(&[
            (Args { a: 1, b: "two", c: vec![1, 2, 3] }.to_string(), "1 and 3, 1 two"),
            (Positions { a: 1, b: 2 }.to_string(), "2-1-2"),
            (Named2 { a: 4 }.to_string(), "8 4"),
            (Scanned { a: 1, flag: true }.to_string(), "3|10|true|2|true|true"),
        ]);
    }
}

mod enums {
    use super::*;

    #[derive(Display)]
    enum Shape {
        Dot,
        Circle(f64),
        Rect { w: u32 },
        #[display("{w}x{h}")]
        Box { w: u32, h: u32 },
        #[display("({_0}, {_1})")]
        Pair(i8, i8),
        Empty {},
        Hollow(),
        r#Type,
    }

    #[derive(Display)]
    enum Code {
        A = 1,
        B = 2,
    }

    #[derive(Display)]
    enum Never {}

    #[test]
    fn variants() {
        check(&[
            (Shape::Dot.to_string(), "Dot"),
            (Shape::Circle(1.5).to_string(), "1.5"),
            (format!("{:>5}", Shape::Circle(1.5)), "  1.5"),
            (Shape::Rect { w: 3 }.to_string(), "3"),
            (format!("{:03}", Shape::Rect { w: 3 }), "003"),
            (Shape::Box { w: 2, h: 3 }.to_string(), "2x3"),
            (Shape::Pair(1, -1).to_string(), "(1, -1)"),
            (Shape::Empty {}.to_string(), "Empty"),
            (Shape::Hollow().to_string(), "Hollow"),
            (Shape::Type.to_string(), "Type"),
            (Code::B.to_string(), "B"),
        ]);
    }
}

mod traits {
    use super::*;

    #[derive(Binary, Octal, LowerHex, UpperHex)]
    struct Num(u32);

    #[derive(LowerExp, UpperExp)]
    struct Float {
        value: f64,
    }

    #[derive(Pointer)]
    struct Ptr<'a>(&'a u8);

    #[derive(Binary, Octal, LowerHex, UpperHex)]
    #[binary(rename_all = "snake_case")]
    struct NoFields;

    #[test]
    fn structs_delegate_with_the_derived_trait() {
        let x = 7u8;
        check(&[
            (format!("{:b}", Num(5)), "101"),
            (format!("{:#010b}", Num(5)), "0b00000101"),
            (format!("{:o}", Num(8)), "10"),
            (format!("{:#o}", Num(8)), "0o10"),
            (format!("{:x}", Num(255)), "ff"),
            (format!("{:08x}", Num(255)), "000000ff"),
            (format!("{:X}", Num(255)), "FF"),
            (format!("{:#X}", Num(255)), "0xFF"),
            (format!("{:e}", Float { value: 1234.5 }), "1.2345e3"),
            (format!("{:+e}", Float { value: 1234.5 }), "+1.2345e3"),
            (format!("{:E}", Float { value: 1234.5 }), "1.2345E3"),
            (format!("{:.1E}", Float { value: 1234.5 }), "1.2E3"),
            (format!("{:b}", NoFields), "no_fields"),
            (format!("{:x}", NoFields), "NoFields"),
        ]);
        assert_eq!(format!("{:p}", Ptr(&x)), format!("{:p}", &x));
    }

    #[derive(Binary, Octal, LowerHex, UpperHex)]
    enum Reg {
        Byte(u8),
        Word { w: u16 },
        #[binary("b{_0:b}")]
        #[octal("o{_0:o}")]
        #[lower_hex("lo:{_0:x}")]
        #[upper_hex("HI:{_0:X}")]
        Tagged(u8),
        #[binary("none")]
        #[octal("none")]
        #[lower_hex("none")]
        #[upper_hex("NONE")]
        Nothing,
    }

    #[derive(LowerExp, UpperExp)]
    enum Real {
        Wide(f64),
        #[lower_exp("~{_0:e}")]
        #[upper_exp("~{_0:E}")]
        Narrow(f32),
    }

    #[derive(Pointer)]
    enum Ref<'a> {
        Plain(&'a u8),
        #[pointer("@{_0:p}")]
        Marked(&'a u8),
    }

    // A unit variant of a non-`Display` derive takes the enum's default format.
    #[derive(LowerHex)]
    #[lower_hex("E")]
    enum Defaulted {
        A,
        #[lower_hex("{_0:x}")]
        B(u8),
    }

    #[test]
    fn enums_delegate_or_use_their_formats() {
        let x = 1u8;
        check(&[
            (format!("{:#b}", Reg::Byte(5)), "0b101"),
            (format!("{:o}", Reg::Word { w: 8 }), "10"),
            (format!("{:04x}", Reg::Word { w: 255 }), "00ff"),
            (format!("{:X}", Reg::Byte(171)), "AB"),
            (format!("{:b}", Reg::Tagged(10)), "b1010"),
            (format!("{:o}", Reg::Tagged(10)), "o12"),
            (format!("{:x}", Reg::Tagged(10)), "lo:a"),
            (format!("{:X}", Reg::Tagged(10)), "HI:A"),
            (format!("{:x}", Reg::Nothing), "none"),
            (format!("{:X}", Reg::Nothing), "NONE"),
            (format!("{:e}", Real::Wide(0.25)), "2.5e-1"),
            (format!("{:E}", Real::Wide(0.25)), "2.5E-1"),
            (format!("{:e}", Real::Narrow(100.0)), "~1e2"),
            (format!("{:E}", Real::Narrow(100.0)), "~1E2"),
            (format!("{:x}", Defaulted::A), "E"),
            (format!("{:x}", Defaulted::B(171)), "ab"),
        ]);
        assert_eq!(format!("{:p}", Ref::Plain(&x)), format!("{:p}", &x));
        assert_eq!(format!("{:p}", Ref::Marked(&x)), format!("@{:p}", &x));
    }

    #[derive(Display, Binary, Octal, LowerHex, UpperHex, LowerExp, UpperExp, Pointer)]
    #[display("Bits")]
    #[binary("{:b}", unsafe { self.int })]
    #[octal("{:o}", unsafe { self.int })]
    #[lower_hex("{:#x}", unsafe { self.int })]
    #[upper_hex("{:X}", unsafe { self.int })]
    #[lower_exp("{:e}", unsafe { self.float })]
    #[upper_exp("{:E}", unsafe { self.float })]
    #[pointer("{:p}", unsafe { self.ptr })]
    union Bits {
        int: u32,
        float: f32,
        ptr: *const u8,
    }

    #[test]
    fn unions_use_their_format() {
        let int = Bits { int: 10 };
        let float = Bits { float: 1.5 };
        let x = 0u8;
        let ptr = Bits { ptr: &x };
        check(&[
            (int.to_string(), "Bits"),
            (format!("{:b}", int), "1010"),
            (format!("{:o}", int), "12"),
            (format!("{:x}", int), "0xa"),
            (format!("{:X}", int), "A"),
            (format!("{:e}", float), "1.5e0"),
            (format!("{:E}", float), "1.5E0"),
        ]);
        assert_eq!(format!("{:p}", ptr), format!("{:p}", &x));
    }
}

// Placeholders `{name:p}` on fields print the field's own pointer, not the
// address of the binding that refers to it.
mod pointers {
    use super::*;

    #[derive(Display)]
    #[display("{field:p} {field:p}")]
    struct Named<'a> {
        field: &'a u8,
    }

    #[derive(Display)]
    #[display("@{_0:p}")]
    struct Tuple<'a>(&'a u8);

    #[derive(Display)]
    #[display("{_0:p}")]
    struct Transparent<'a>(&'a u8);

    // An explicit argument of the same name is the user's: no dereference.
    #[derive(Display)]
    #[display("<{field:p}>", field = other)]
    struct Aliased<'a> {
        field: &'a u8,
        other: &'a u8,
    }

    #[derive(Display)]
    enum Variant<'a> {
        #[display("at {field:p}")]
        A { field: &'a u8 },
    }

    #[derive(Display)]
    #[display("<{_variant}>")]
    enum Wrapped<'a> {
        #[display("{_0:p}")]
        A(&'a u8),
    }

    #[derive(Display)]
    #[display("[{_0:p}]")]
    enum Defaulted<'a> {
        A(&'a u8),
    }

    #[test]
    fn fields_are_dereferenced() {
        let x = 5u8;
        let y = 6u8;
        let p = format!("{:p}", &x);
        let aliased = Aliased { field: &x, other: &y };
        check(&[
            (Named { field: &x }.to_string(), format!("{p} {p}")),
            (Tuple(&x).to_string(), format!("@{p}")),
            (Transparent(&x).to_string(), p.clone()),
            // The binding of `other` is a reference to the field itself.
            (aliased.to_string(), format!("<{:p}>", &aliased.other)),
            (Variant::A { field: &x }.to_string(), format!("at {p}")),
            (Wrapped::A(&x).to_string(), format!("<{p}>")),
            (Defaulted::A(&x).to_string(), format!("[{p}]")),
        ]);
    }
}

mod shared {
    use super::*;

    // A format with `_variant` wraps each variant's own output.
    #[derive(Display)]
    #[display("Variant: {_variant} & {}", _variant)]
    enum Wrapping {
        #[display("A {_0}")]
        A(i32),
        B { field: i32 },
        #[display("c")]
        Z,
        Unit,
    }

    // A format without `_variant` is the default of the variants without one.
    #[derive(Display)]
    #[display("Variant: {_0} & {}", _0)]
    enum Defaults {
        #[display("A {_0}")]
        A(i32),
        B(u32),
        #[display("c")]
        Z,
    }

    #[derive(Display)]
    #[display("{_0:?}")]
    enum DebugDefault {
        Uint(u32),
        String(&'static str, &'static str),
    }

    // A bare `{_variant}` under `Display` is no format at all: the variants
    // delegate as if it were not there.
    #[derive(Display)]
    #[display("{_variant}")]
    enum Plain {
        A(i32),
        B,
    }

    #[derive(Display)]
    #[display("[{_variant}]")]
    #[display(rename_all = "snake_case")]
    enum Renamed {
        UnitOne,
        #[display("{_0:>3}")]
        Padded(u8),
    }

    #[derive(LowerHex)]
    #[lower_hex("{_variant}")]
    enum Hex {
        A(i32),
    }

    #[derive(LowerHex, UpperExp)]
    #[lower_hex("0x{_variant}")]
    #[upper_exp("({_variant})")]
    enum Reg {
        A(u8),
        #[lower_hex("{_1:02x}")]
        #[upper_exp("{_0:.1E}")]
        B(f32, u8),
    }

    #[test]
    fn wrapping_and_default_formats() {
        check(&[
            (Wrapping::A(1).to_string(), "Variant: A 1 & A 1"),
            (Wrapping::B { field: 2 }.to_string(), "Variant: 2 & 2"),
            (Wrapping::Z.to_string(), "Variant: c & c"),
            (Wrapping::Unit.to_string(), "Variant: Unit & Unit"),
            (Defaults::A(1).to_string(), "A 1"),
            (Defaults::B(2).to_string(), "Variant: 2 & 2"),
            (Defaults::Z.to_string(), "c"),
            (DebugDefault::Uint(1).to_string(), "1"),
            (DebugDefault::String("a", "b").to_string(), "\"a\""),
            (format!("{:>4}", Plain::A(5)), "   5"),
            (Plain::B.to_string(), "B"),
            (Renamed::UnitOne.to_string(), "[unit_one]"),
            (Renamed::Padded(7).to_string(), "[  7]"),
            (format!("{:x}", Hex::A(255)), "ff"),
            (format!("{:x}", Reg::A(10)), "0xa"),
            (format!("{:x}", Reg::B(0.0, 10)), "0x0a"),
            (format!("{:E}", Reg::A(0)), "(0E0)"),
            (format!("{:E}", Reg::B(1500.0, 0)), "(1.5E3)"),
        ]);
    }
}

mod rename {
    use super::*;

    macro_rules! cased {
        ($($name:ident = $case:tt),* $(,)?) => {$(
            #[derive(Display)]
            #[display(rename_all = $case)]
            enum $name {
                FooBar,
                XMLParser,
                Foo2Bar,
                ÉtéChaud,
                ПриветМир,
                // Only names are converted.
                Wrapped(u8),
            }

            impl $name {
                fn names() -> [String; 6] {
                    [
                        $name::FooBar.to_string(),
                        $name::XMLParser.to_string(),
                        $name::Foo2Bar.to_string(),
                        $name::ÉtéChaud.to_string(),
                        $name::ПриветМир.to_string(),
                        $name::Wrapped(1).to_string(),
                    ]
                }
            }
        )*};
    }

    cased! {
        Lower = "lowercase",
        Upper = "UPPERCASE",
        Pascal = "PascalCase",
        Camel = "camelCase",
        Snake = "snake_case",
        ScreamingSnake = "SCREAMING_SNAKE_CASE",
        Kebab = "kebab-case",
        ScreamingKebab = "SCREAMING-KEBAB-CASE",
        // Spellings that differ only in letter case, `-` and `_`.
        SnakeSpelled = "SnakeCase",
        ScreamingSnakeSpelled = "SCREAMING-SNAKE-CASE",
        ScreamingKebabSpelled = "screaming_kebab_case",
        LowerSpelled = "lower_case",
    }

    #[test]
    fn eight_cases() {
        let table: [([String; 6], [&str; 5]); 12] = [
            (Lower::names(), ["foobar", "xmlparser", "foo2bar", "étéchaud", "приветмир"]),
            (Upper::names(), ["FOOBAR", "XMLPARSER", "FOO2BAR", "ÉTÉCHAUD", "ПРИВЕТМИР"]),
            (Pascal::names(), ["FooBar", "XmlParser", "Foo2Bar", "ÉtéChaud", "ПриветМир"]),
            (Camel::names(), ["fooBar", "xmlParser", "foo2Bar", "étéChaud", "приветМир"]),
            (Snake::names(), ["foo_bar", "xml_parser", "foo_2_bar", "été_chaud", "привет_мир"]),
            (ScreamingSnake::names(), ["FOO_BAR", "XML_PARSER", "FOO_2_BAR", "ÉTÉ_CHAUD", "ПРИВЕТ_МИР"]),
            (Kebab::names(), ["foo-bar", "xml-parser", "foo-2-bar", "été-chaud", "привет-мир"]),
            (ScreamingKebab::names(), ["FOO-BAR", "XML-PARSER", "FOO-2-BAR", "ÉTÉ-CHAUD", "ПРИВЕТ-МИР"]),
            (SnakeSpelled::names(), ["foo_bar", "xml_parser", "foo_2_bar", "été_chaud", "привет_мир"]),
            (ScreamingSnakeSpelled::names(), ["FOO_BAR", "XML_PARSER", "FOO_2_BAR", "ÉTÉ_CHAUD", "ПРИВЕТ_МИР"]),
            (ScreamingKebabSpelled::names(), ["FOO-BAR", "XML-PARSER", "FOO-2-BAR", "ÉTÉ-CHAUD", "ПРИВЕТ-МИР"]),
            (LowerSpelled::names(), ["foobar", "xmlparser", "foo2bar", "étéchaud", "приветмир"]),
        ];
        for (row, (got, want)) in table.iter().enumerate() {
            assert_eq!(got[..5], want[..], "row {row}");
            assert_eq!(got[5], "1", "row {row}");
        }
    }

    #[derive(Display)]
    #[display(rename_all = "snake_case")]
    struct MyUnit;

    #[derive(Display)]
    #[display(rename_all = "kebab-case")]
    enum Mixed {
        VariantOne,
        #[display(rename_all = "UPPERCASE")]
        VariantTwo,
        #[display("own")]
        VariantThree,
        r#TypeName,
    }

    #[test]
    fn units_and_variants() {
        check(&[
            (MyUnit.to_string(), "my_unit"),
            (Mixed::VariantOne.to_string(), "variant-one"),
            (Mixed::VariantTwo.to_string(), "VARIANTTWO"),
            (Mixed::VariantThree.to_string(), "own"),
            (Mixed::TypeName.to_string(), "type-name"),
        ]);
    }
}

// Each item below compiles only if the impl asks for exactly the bounds its
// body needs: the type arguments used in the tests lack the other traits.
mod bounds {
    use super::*;
    use core::fmt;
    use core::marker::PhantomData;

    /// Implements no formatting trait.
    struct NoFmt;

    /// `Display` but not `Debug`.
    struct OnlyDisplay;

    impl fmt::Display for OnlyDisplay {
        fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
            f.write_str("only")
        }
    }

    struct Shown<T>(PhantomData<T>);

    impl<T> fmt::Display for Shown<T> {
        fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
            f.write_str("shown")
        }
    }

    trait Describe {
        fn describe(&self) -> String;
    }

    impl Describe for NoFmt {
        fn describe(&self) -> String {
            "described".to_owned()
        }
    }

    impl Describe for u8 {
        fn describe(&self) -> String {
            format!("u8 {self}")
        }
    }

    #[derive(Display)]
    struct Wrap<T>(T);

    #[derive(Display)]
    struct Outer<T>(Shown<T>);

    #[derive(Display)]
    struct Borrowed<'a, T>(&'a T);

    #[derive(Display)]
    #[display("{a} {b:?} {a}")]
    struct Mixed<T, U> {
        a: T,
        b: U,
    }

    #[derive(Display)]
    #[display("{}", a.len())]
    struct Len<T> {
        a: Vec<T>,
    }

    // Names in format strings are Unicode identifiers.
    #[derive(Display)]
    #[display("<{café}>")]
    struct Unicode<T> {
        café: T,
    }

    #[derive(Display)]
    #[display("{x}", x = a)]
    struct Alias<T> {
        a: T,
    }

    #[derive(Display)]
    #[display("{_0}")]
    struct Phantom<T>(i32, PhantomData<T>);

    #[derive(LowerHex)]
    #[lower_hex("{_0:x}")]
    struct Hex<T>(T);

    #[derive(Display)]
    struct Kept<T: Clone>(T)
    where
        T: Copy;

    #[derive(Display)]
    #[display("<{_variant}>")]
    enum Wrapped<T> {
        A(T),
        B,
    }

    #[derive(Display)]
    #[display("{_0:?}")]
    enum Defaulted<T, U> {
        B(T),
        #[display("{_0}")]
        C(U),
    }

    #[test]
    fn inferred() {
        check(&[
            (Wrap(1).to_string(), "1"),
            (Outer::<NoFmt>(Shown(PhantomData)).to_string(), "shown"),
            (Borrowed(&2).to_string(), "2"),
            (Mixed { a: 1, b: vec![2] }.to_string(), "1 [2] 1"),
            (Len { a: vec![NoFmt, NoFmt] }.to_string(), "2"),
            (Alias { a: OnlyDisplay }.to_string(), "only"),
            (Unicode { café: 1 }.to_string(), "<1>"),
            (Phantom::<NoFmt>(3, PhantomData).to_string(), "3"),
            (format!("{:x}", Hex(255u8)), "ff"),
            (Kept(4).to_string(), "4"),
            (Wrapped::A(OnlyDisplay).to_string(), "<only>"),
            (Wrapped::<OnlyDisplay>::B.to_string(), "<B>"),
            (Defaulted::<_, OnlyDisplay>::B(vec![1]).to_string(), "[1]"),
            (Defaulted::<Vec<u8>, _>::C(OnlyDisplay).to_string(), "only"),
        ]);
    }

    // The written list takes the place of what the format cannot show.
    #[derive(Display)]
    #[display("{}", _0.describe())]
    #[display(bound(T: Describe))]
    struct Replaced<T>(T);

    // ... or comes after what is inferred.
    #[derive(Display)]
    #[display("{_0} ({})", _0.describe())]
    #[display(bounds(T: Describe,))]
    struct Extended<T>(T);

    #[derive(Display)]
    #[display(where(T: Describe, for<'x> &'x T: Describe))]
    #[display("{}", _0.describe())]
    struct Where<T>(T);

    impl<'x> Describe for &'x NoFmt {
        fn describe(&self) -> String {
            "by ref".to_owned()
        }
    }

    // Nothing is inferred for a union: its list is all it gets.
    #[derive(Display)]
    #[display("{}", unsafe { self.a })]
    #[display(bound(T: fmt::Display))]
    union Union<T: Copy> {
        a: T,
        b: u32,
    }

    #[test]
    fn written() {
        check(&[
            (Replaced(NoFmt).to_string(), "described"),
            (Extended(5u8).to_string(), "5 (u8 5)"),
            (Where(NoFmt).to_string(), "described"),
            (Union { a: 'x' }.to_string(), "x"),
        ]);
    }
}
