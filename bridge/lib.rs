//! The derive macros of [`quenzel`](../quenzel/index.html). Depend on the
//! `quenzel` crate and write `#[derive(quenzel::From)]`; this crate is not
//! meant to be used directly.
//!
//! All logic lives in the C++ core compiled by `build.rs`. This file is the
//! whole bridge: it declares the derives to the compiler, hands each call's
//! tokens to the core through its C ABI in the wire format of `wire.md`,
//! and rebuilds the answer as compiler tokens, or raises the core's panic.

extern crate proc_macro;

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};
use std::str::FromStr;

macro_rules! derives {
    ($($(#[$doc:meta])* $name:ident $(($attr:ident))? => $function:ident;)*) => {$(
        $(#[$doc])*
        #[proc_macro_derive($name $(, attributes($attr))?)]
        pub fn $function(input: TokenStream) -> TokenStream {
            derive(stringify!($name), input)
        }
    )*};
}

// The registration order and helper attributes of the core's table
// (src/lib.cpp). A derive's user documentation in doc/ is its rustdoc, one
// `#[doc = include_str!(...)]` line above it; its examples run as this
// crate's doctests (with `quenzel` as a dev-dependency). A file shared by
// several derives is tested once: the others include it outside doctests.
derives! {
    #[cfg_attr(not(doctest), doc = include_str!("../doc/as_ref.md"))]
    AsMut(as_mut) => as_mut_derive;
    #[doc = include_str!("../doc/as_ref.md")]
    AsRef(as_ref) => as_ref_derive;
    #[doc = include_str!("../doc/constructor.md")]
    Constructor => constructor_derive;
    #[doc = include_str!("../doc/deref.md")]
    Deref(deref) => deref_derive;
    #[doc = include_str!("../doc/deref_mut.md")]
    DerefMut(deref_mut) => deref_mut_derive;
    #[doc = include_str!("../doc/display.md")]
    Display(display) => display_derive;
    #[cfg_attr(not(doctest), doc = include_str!("../doc/display.md"))]
    Binary(binary) => binary_derive;
    #[cfg_attr(not(doctest), doc = include_str!("../doc/display.md"))]
    Octal(octal) => octal_derive;
    #[cfg_attr(not(doctest), doc = include_str!("../doc/display.md"))]
    LowerHex(lower_hex) => lower_hex_derive;
    #[cfg_attr(not(doctest), doc = include_str!("../doc/display.md"))]
    UpperHex(upper_hex) => upper_hex_derive;
    #[cfg_attr(not(doctest), doc = include_str!("../doc/display.md"))]
    LowerExp(lower_exp) => lower_exp_derive;
    #[cfg_attr(not(doctest), doc = include_str!("../doc/display.md"))]
    UpperExp(upper_exp) => upper_exp_derive;
    #[cfg_attr(not(doctest), doc = include_str!("../doc/display.md"))]
    Pointer(pointer) => pointer_derive;
    #[doc = include_str!("../doc/from.md")]
    From(from) => from_derive;
    #[doc = include_str!("../doc/into.md")]
    Into(into) => into_derive;
    #[doc = include_str!("../doc/is_variant.md")]
    IsVariant(is_variant) => is_variant_derive;
    #[doc = include_str!("../doc/try_unwrap.md")]
    TryUnwrap(try_unwrap) => try_unwrap_derive;
    #[doc = include_str!("../doc/unwrap.md")]
    Unwrap(unwrap) => unwrap_derive;
}

mod ffi {
    use std::os::raw::{c_char, c_void};

    pub const TOKENS: i32 = 0;
    pub const PANIC: i32 = 1;

    #[repr(C)]
    pub struct Buffer {
        pub data: *const u8,
        pub len: usize,
        pub owner: *mut c_void,
    }

    extern "C" {
        pub fn quenzel_derive(
            name: *const c_char,
            name_len: usize,
            input: *const u8,
            input_len: usize,
            out: *mut Buffer,
        ) -> i32;
        pub fn quenzel_free(buffer: *mut Buffer);
    }

    /// The core's answer, released when dropped (also while unwinding).
    pub struct Answer(Buffer);

    impl Answer {
        pub fn bytes(&self) -> &[u8] {
            if self.0.len == 0 {
                return &[];
            }
            // SAFETY: the core hands out `len` readable bytes at `data`, valid
            // until quenzel_free.
            unsafe { std::slice::from_raw_parts(self.0.data, self.0.len) }
        }
    }

    impl Drop for Answer {
        fn drop(&mut self) {
            // SAFETY: the buffer came from quenzel_derive and is freed once.
            unsafe { quenzel_free(&mut self.0) }
        }
    }

    pub fn derive(name: &str, input: &[u8]) -> (i32, Answer) {
        let mut out = Buffer { data: std::ptr::null(), len: 0, owner: std::ptr::null_mut() };
        // SAFETY: both slices are valid for the call, and the core always
        // fills `out` and never unwinds.
        let status = unsafe {
            quenzel_derive(name.as_ptr().cast(), name.len(), input.as_ptr(), input.len(), &mut out)
        };
        (status, Answer(out))
    }
}

// Record kinds of the wire format.
const IDENT: u8 = 0;
const PUNCT: u8 = 1;
const LITERAL: u8 = 2;
const OPEN: u8 = 3;
const CLOSE: u8 = 4;

fn derive(name: &str, input: TokenStream) -> TokenStream {
    // Id 0 is the call site; every input span gets the next id.
    let mut spans = vec![Span::call_site()];
    let wire = encode(input, &mut spans);
    let (status, answer) = ffi::derive(name, &wire);
    match status {
        ffi::TOKENS => decode(answer.bytes(), &spans),
        ffi::PANIC => {
            let message = String::from_utf8_lossy(answer.bytes()).into_owned();
            drop(answer);
            panic!("{}", message)
        }
        _ => internal_error(&format!("unknown status {status}")),
    }
}

fn internal_error(what: &str) -> ! {
    panic!("quenzel-derive internal error: {what}")
}

fn put_u32(wire: &mut Vec<u8>, value: u32) {
    wire.extend_from_slice(&value.to_le_bytes());
}

fn put_span(wire: &mut Vec<u8>, spans: &mut Vec<Span>, span: Span) {
    let id = u32::try_from(spans.len()).unwrap_or_else(|_| internal_error("too many tokens"));
    spans.push(span);
    put_u32(wire, id);
    put_u32(wire, id);
}

fn put_text(wire: &mut Vec<u8>, text: &str) {
    let len = u32::try_from(text.len()).unwrap_or_else(|_| internal_error("token too long"));
    put_u32(wire, len);
    wire.extend_from_slice(text.as_bytes());
}

// Walks with an explicit stack, so no input nests deeply enough to overflow.
fn encode(input: TokenStream, spans: &mut Vec<Span>) -> Vec<u8> {
    let mut wire = Vec::new();
    let mut stack = vec![input.into_iter()];
    while let Some(top) = stack.last_mut() {
        let tree = match top.next() {
            Some(tree) => tree,
            None => {
                stack.pop();
                if !stack.is_empty() {
                    wire.push(CLOSE);
                }
                continue;
            }
        };
        match tree {
            TokenTree::Group(group) => {
                wire.push(OPEN);
                wire.push(match group.delimiter() {
                    Delimiter::Parenthesis => 0,
                    Delimiter::Brace => 1,
                    Delimiter::Bracket => 2,
                    Delimiter::None => 3,
                });
                put_span(&mut wire, spans, group.span());
                put_span(&mut wire, spans, group.span_open());
                put_span(&mut wire, spans, group.span_close());
                stack.push(group.stream().into_iter());
            }
            TokenTree::Ident(ident) => {
                wire.push(IDENT);
                put_span(&mut wire, spans, ident.span());
                put_text(&mut wire, &ident.to_string());
            }
            TokenTree::Punct(punct) => {
                wire.push(PUNCT);
                put_span(&mut wire, spans, punct.span());
                wire.push(punct.as_char() as u8);
                wire.push(u8::from(punct.spacing() == Spacing::Joint));
            }
            TokenTree::Literal(literal) => {
                wire.push(LITERAL);
                put_span(&mut wire, spans, literal.span());
                put_text(&mut wire, &literal.to_string());
            }
        }
    }
    wire
}

struct Reader<'a> {
    wire: &'a [u8],
    pos: usize,
}

impl<'a> Reader<'a> {
    fn take(&mut self, n: usize) -> &'a [u8] {
        if self.wire.len() - self.pos < n {
            internal_error("truncated token buffer from the core");
        }
        let bytes = &self.wire[self.pos..self.pos + n];
        self.pos += n;
        bytes
    }

    fn byte(&mut self) -> u8 {
        self.take(1)[0]
    }

    fn u32(&mut self) -> u32 {
        u32::from_le_bytes(self.take(4).try_into().unwrap())
    }

    fn text(&mut self) -> &'a str {
        let len = self.u32() as usize;
        std::str::from_utf8(self.take(len))
            .unwrap_or_else(|_| internal_error("token text from the core is not UTF-8"))
    }

    // A span {lo, hi} is the compiler's join of the two where it has one;
    // stable Rust has none, so a joined span is its first token's.
    fn span(&mut self, spans: &[Span]) -> Span {
        let lo = self.u32() as usize;
        let _hi = self.u32();
        *spans.get(lo).unwrap_or_else(|| internal_error(&format!("unknown span id {lo}")))
    }
}

fn decode(wire: &[u8], spans: &[Span]) -> TokenStream {
    let mut reader = Reader { wire, pos: 0 };
    // Each open group: its delimiter, its span and the trees read so far.
    let mut stack: Vec<(Delimiter, Span, Vec<TokenTree>)> = Vec::new();
    let mut trees: Vec<TokenTree> = Vec::new();
    while reader.pos < wire.len() {
        match reader.byte() {
            IDENT => {
                let span = reader.span(spans);
                let text = reader.text();
                let ident = match text.strip_prefix("r#") {
                    Some(raw) => Ident::new_raw(raw, span),
                    None => Ident::new(text, span),
                };
                trees.push(ident.into());
            }
            PUNCT => {
                let span = reader.span(spans);
                let ch = reader.byte() as char;
                let spacing = if reader.byte() == 1 { Spacing::Joint } else { Spacing::Alone };
                let mut punct = Punct::new(ch, spacing);
                punct.set_span(span);
                trees.push(punct.into());
            }
            LITERAL => {
                let span = reader.span(spans);
                push_literal(&mut trees, reader.text(), span);
            }
            OPEN => {
                let delimiter = match reader.byte() {
                    0 => Delimiter::Parenthesis,
                    1 => Delimiter::Brace,
                    2 => Delimiter::Bracket,
                    3 => Delimiter::None,
                    d => internal_error(&format!("unknown delimiter {d}")),
                };
                // The compiler sets a group's delimiters from one span.
                let span = reader.span(spans);
                let _open = reader.span(spans);
                let _close = reader.span(spans);
                stack.push((delimiter, span, std::mem::take(&mut trees)));
            }
            CLOSE => {
                let (delimiter, span, outer) = match stack.pop() {
                    Some(top) => top,
                    None => internal_error("unbalanced group in the core's answer"),
                };
                let inner = std::mem::replace(&mut trees, outer);
                let mut group = Group::new(delimiter, inner.into_iter().collect());
                group.set_span(span);
                trees.push(group.into());
            }
            kind => internal_error(&format!("unknown record kind {kind}")),
        }
    }
    if !stack.is_empty() {
        internal_error("unclosed group in the core's answer");
    }
    trees.into_iter().collect()
}

fn push_literal(trees: &mut Vec<TokenTree>, text: &str, span: Span) {
    if let Ok(mut literal) = Literal::from_str(text) {
        literal.set_span(span);
        trees.push(literal.into());
        return;
    }
    // Anything the compiler does not take as one literal is lexed as tokens.
    match TokenStream::from_str(text) {
        Ok(stream) => trees.extend(stream.into_iter().map(|mut tree| {
            tree.set_span(span);
            tree
        })),
        Err(_) => internal_error(&format!("invalid literal `{text}` from the core")),
    }
}
