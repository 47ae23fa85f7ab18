// Hand-made round-trip corpus: every literal and token form the lexer knows,
// inside items the compiler accepts. Attribute arguments are free token
// trees, so they carry what no type or expression position allows.

/// Outer doc: a "quoted" word, it's, a tab	and a backslash \ .
//// four slashes: a plain comment
/** Block doc "q" with * stars
 * and a second line */
/***/
/**/
/*** three stars: plain */
/* nested /* block */ comment */
#[doc = "attribute doc"]
#[doc = r#"raw "doc""#]
pub struct Unit;

#[repr(C)]
pub(crate) struct Tuple<'a, T: ?Sized + 'a>(pub &'a T, pub(super) u8);

pub(in crate::x) struct Named<'a, 'b: 'a, T, const N: usize = 3>
where
    T: Iterator<Item = &'a u8> + Clone,
    for<'c> &'c T: Copy,
    [u8; N]: Sized,
{
    a: [u8; N],
    b: &'b mut Vec<Vec<T>>,
    c: fn(&str) -> Option<Box<dyn Fn() -> u8 + Send + 'static>>,
    r#type: <T as Iterator>::Item,
    d: (),
    e: (u8,),
    f: *const *mut T,
    g: [(); 0x_ff_u32 as usize + 1u8 as usize + 2. as usize + 1e10f64 as usize],
    h: [u8; { 1.0e-3_f32 as usize + 0b1010_i8 as usize + 0o17 + 1_000.5E+3 as usize }],
    i: [u8; { let x = (1, (2, 3)); x.1.0 + x.0 }],
    j: [u8; { 1..2; 1..=2; ..; 1.max(2) }],
    _k: &'static str,
}

enum Enum<T> {
    /// Variant doc.
    Unit = 1,
    Tuple(T, #[attr] u8) = 2 << 3 >> 1,
    Named { x: T, y: [u8; 'a' as usize] } = b'x' as isize - -1,
    r#enum,
}

union Union {
    a: u32,
    b: core::mem::ManuallyDrop<f32>,
}

#[punct(= < > ! ~ + - * / % ^ & | @ . , ; : # $ ? >>= <<= ... ..= :: -> => <- == != <= >= && || += -= *= /= %= ^= &= |=)]
#[spacing(a+/* comment */b +// comment
c, &&'a x, &'a T, >>>, #!, -1, !(), @x, ~y, $z, '_, 'r#a)]
#[literals("s\n\t\r\0\\\"\'\x7f\u{1F600}\u{1_0}" "cont\
    inued" "multi
line" r"raw" r#"raw "hash""# r##"a"#b"## b"bytes\xff" br"raw bytes" br#"b"# c"c str \u{e9}" cr"c raw" cr#"c"#)]
#[chars('c' '\'' '"' '\\' '\n' '\u{10FFFF}' 'é' b'x' b'\'' b'\xff' b'\\')]
#[numbers(0 00 0_0 1u8 1i128 1usize 1f32 1.0 1.5e3 1E-3 2.0e+10_f64 0x0 0xDEAD_beef 0o777 0b0101 1__ 7_u8)]
#[splits(x.0.1 x.0 1.foo 1..2 1...2 1.e3 1._x 2. 3.14 tuple.0.1.2)]
#[idents(r#type r#async r#fn _ __x b c r br cr ñandú größe 变量 _é r#ñ)]
#[delims((a) [b] {c} ([{}]) (()) [[]] {{}})]
struct Attrs;

/// Non-ASCII doc text: é ü 中 😀, a combining mark x́, a no-break space ( ),
/// a zero-width space (​), an invisible separator (⁣) and a line separator ( ).
struct Unicode<'ö, Ж> {
    größe: &'ö Ж,
    変数: u8,
}

// Identifiers and lifetimes written decomposed (e and a combining acute):
// the compiler hands them over in NFC.
struct Café<'é> {
    é: &'é u8,
    r#naïve: u8,
}
