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
        pub fn quenzel_derive_plain(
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

    pub fn derive(name: &str, input: &[u8], plain: bool) -> (i32, Answer) {
        let mut out = Buffer { data: std::ptr::null(), len: 0, owner: std::ptr::null_mut() };
        let call = if plain { quenzel_derive_plain } else { quenzel_derive };
        // SAFETY: both slices are valid for the call, and the core always
        // fills `out` and never unwinds.
        let status = unsafe { call(name.as_ptr().cast(), name.len(), input.as_ptr(), input.len(), &mut out) };
        (status, Answer(out))
    }
}

// Record kinds of the wire format; the last two occur in answers only.
const IDENT: u8 = 0;
const PUNCT: u8 = 1;
const LITERAL: u8 = 2;
const OPEN: u8 = 3;
const CLOSE: u8 = 4;
const TEXT: u8 = 5;
const REUSE: u8 = 6;

fn derive(name: &str, input: TokenStream) -> TokenStream {
    // Entry `id` holds the input token with span id `id`, or for the call
    // site and a group's three spans a carrier of that span (only its span
    // is read).
    let mut tokens = Vec::new();
    let wire = encode(input, &mut tokens);
    let (status, answer) = ffi::derive(name, &wire, false);
    let output = match status {
        ffi::TOKENS => decode(answer.bytes(), &tokens),
        ffi::PANIC => raise(answer),
        _ => internal_error(&format!("unknown status {status}")),
    };
    if checking() {
        check(name, &wire, &tokens, &output);
    }
    output
}

fn raise(answer: ffi::Answer) -> ! {
    let message = String::from_utf8_lossy(answer.bytes()).into_owned();
    drop(answer);
    panic!("{}", message)
}

// With QUENZEL_BRIDGE_CHECK set (the test suite sets it), every call is
// answered a second time in plain records, and both answers must give the
// same tokens, spacing and spans.
fn checking() -> bool {
    use std::sync::atomic::{AtomicU8, Ordering};
    static STATE: AtomicU8 = AtomicU8::new(0); // 0 unknown, 1 off, 2 on
    match STATE.load(Ordering::Relaxed) {
        0 => {
            let on = std::env::var_os("QUENZEL_BRIDGE_CHECK").map_or(false, |v| !v.is_empty() && v != "0");
            STATE.store(if on { 2 } else { 1 }, Ordering::Relaxed);
            on
        }
        state => state == 2,
    }
}

fn check(name: &str, wire: &[u8], tokens: &[TokenTree], output: &TokenStream) {
    let (status, plain) = ffi::derive(name, wire, true);
    if status != ffi::TOKENS {
        internal_error("the plain answer is a panic where the first was not");
    }
    let expected = format!("{:?}", decode(plain.bytes(), tokens));
    let got = format!("{output:?}");
    if got != expected {
        internal_error(&format!("the answers differ:\n{got}\n{expected}"));
    }
}

fn internal_error(what: &str) -> ! {
    panic!("quenzel-derive internal error: {what}")
}

fn put_u32(wire: &mut Vec<u8>, value: u32) {
    wire.extend_from_slice(&value.to_le_bytes());
}

// A token's span id is its index in `tokens`, written as lo and hi.
fn put_id(wire: &mut Vec<u8>, tokens: &[TokenTree]) {
    // Ids fit u32: encode checks the count once at the end.
    let b = (tokens.len() as u32).to_le_bytes();
    wire.extend_from_slice(&[b[0], b[1], b[2], b[3], b[0], b[1], b[2], b[3]]);
}

// Writes a token's text behind a length placeholder, without a String.
fn put_display(wire: &mut Vec<u8>, token: &dyn std::fmt::Display) {
    struct Sink<'a>(&'a mut Vec<u8>);
    impl std::fmt::Write for Sink<'_> {
        fn write_str(&mut self, s: &str) -> std::fmt::Result {
            self.0.extend_from_slice(s.as_bytes());
            Ok(())
        }
    }
    let at = wire.len();
    put_u32(wire, 0);
    let _ = std::fmt::write(&mut Sink(wire), format_args!("{token}"));
    let len = u32::try_from(wire.len() - at - 4).unwrap_or_else(|_| internal_error("token too long"));
    wire[at..at + 4].copy_from_slice(&len.to_le_bytes());
}

fn span_carrier(span: Span) -> TokenTree {
    let mut punct = Punct::new('.', Spacing::Alone);
    punct.set_span(span);
    punct.into()
}

// Walks with an explicit stack, so no input nests deeply enough to overflow.
fn encode(input: TokenStream, tokens: &mut Vec<TokenTree>) -> Vec<u8> {
    let mut wire = Vec::with_capacity(4096);
    tokens.push(span_carrier(Span::call_site()));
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
        match &tree {
            TokenTree::Group(group) => {
                wire.push(OPEN);
                wire.push(match group.delimiter() {
                    Delimiter::Parenthesis => 0,
                    Delimiter::Brace => 1,
                    Delimiter::Bracket => 2,
                    Delimiter::None => 3,
                });
                for span in [group.span(), group.span_open(), group.span_close()] {
                    put_id(&mut wire, tokens);
                    tokens.push(span_carrier(span));
                }
                stack.push(group.stream().into_iter());
                continue;
            }
            TokenTree::Ident(ident) => {
                wire.push(IDENT);
                put_id(&mut wire, tokens);
                put_display(&mut wire, ident);
            }
            TokenTree::Punct(punct) => {
                wire.push(PUNCT);
                put_id(&mut wire, tokens);
                wire.push(punct.as_char() as u8);
                wire.push(u8::from(punct.spacing() == Spacing::Joint));
            }
            TokenTree::Literal(literal) => {
                wire.push(LITERAL);
                put_id(&mut wire, tokens);
                put_display(&mut wire, literal);
            }
        }
        tokens.push(tree);
    }
    if u32::try_from(tokens.len()).is_err() {
        internal_error("too many tokens");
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
        let bytes = self.take(4);
        // SAFETY: `take` returned four readable bytes.
        u32::from_le(unsafe { std::ptr::read_unaligned(bytes.as_ptr().cast::<u32>()) })
    }

    fn text(&mut self) -> &'a str {
        let len = self.u32() as usize;
        std::str::from_utf8(self.take(len))
            .unwrap_or_else(|_| internal_error("token text from the core is not UTF-8"))
    }

    // A span {lo, hi} is the compiler's join of the two where it has one;
    // stable Rust has none, so a joined span is its first token's.
    fn span(&mut self, tokens: &[TokenTree]) -> Span {
        let lo = self.u32();
        let _hi = self.u32();
        self.token(tokens, lo).span()
    }

    fn token<'t>(&self, tokens: &'t [TokenTree], id: u32) -> &'t TokenTree {
        tokens.get(id as usize).unwrap_or_else(|| internal_error(&format!("unknown span id {id}")))
    }
}

// The tokens of one stream being read: whole streams (texts lexed by the
// compiler, runs of trees already joined) and the trees since.
#[derive(Default)]
struct Level {
    parts: Vec<TokenStream>,
    trees: Vec<TokenTree>,
}

impl Level {
    fn flush(&mut self) {
        if !self.trees.is_empty() {
            self.parts.push(std::mem::take(&mut self.trees).into_iter().collect());
        }
    }

    fn finish(mut self) -> TokenStream {
        self.flush();
        if self.parts.len() == 1 {
            self.parts.pop().unwrap()
        } else {
            self.parts.into_iter().collect()
        }
    }
}

fn decode(wire: &[u8], tokens: &[TokenTree]) -> TokenStream {
    let mut reader = Reader { wire, pos: 0 };
    // Each open group: its delimiter, its span and the level around it.
    let mut stack: Vec<(Delimiter, Span, Level)> = Vec::new();
    let mut level = Level::default();
    while reader.pos < wire.len() {
        match reader.byte() {
            IDENT => {
                let span = reader.span(tokens);
                let text = reader.text();
                let ident = match text.strip_prefix("r#") {
                    Some(raw) => Ident::new_raw(raw, span),
                    None => Ident::new(text, span),
                };
                level.trees.push(ident.into());
            }
            PUNCT => {
                let span = reader.span(tokens);
                let ch = reader.byte() as char;
                let spacing = if reader.byte() == 1 { Spacing::Joint } else { Spacing::Alone };
                let mut punct = Punct::new(ch, spacing);
                punct.set_span(span);
                level.trees.push(punct.into());
            }
            LITERAL => {
                let span = reader.span(tokens);
                push_literal(&mut level.trees, reader.text(), span);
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
                let span = reader.span(tokens);
                let _open = reader.span(tokens);
                let _close = reader.span(tokens);
                stack.push((delimiter, span, std::mem::take(&mut level)));
            }
            CLOSE => {
                let (delimiter, span, outer) = match stack.pop() {
                    Some(top) => top,
                    None => internal_error("unbalanced group in the core's answer"),
                };
                let inner = std::mem::replace(&mut level, outer).finish();
                let mut group = Group::new(delimiter, inner);
                group.set_span(span);
                level.trees.push(group.into());
            }
            TEXT => {
                // Call-site tokens the compiler lexes itself, kept as its stream.
                let text = TokenStream::from_str(reader.text())
                    .unwrap_or_else(|_| internal_error("a text from the core does not lex"));
                level.flush();
                level.parts.push(text);
            }
            REUSE => {
                let id = reader.u32();
                level.trees.push(reader.token(tokens, id).clone());
            }
            kind => internal_error(&format!("unknown record kind {kind}")),
        }
    }
    if !stack.is_empty() {
        internal_error("unclosed group in the core's answer");
    }
    level.finish()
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
