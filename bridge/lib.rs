//! The derive macros of [`quenzel`](../quenzel/index.html). Depend on the
//! `quenzel` crate and write `#[derive(quenzel::From)]`; this crate is not
//! meant to be used directly.
//!
//! All logic lives in the C++ core compiled by `build.rs`. The bridge is this
//! file and `tokens.rs`: this one declares the derives to the compiler, calls
//! the core through its C ABI and raises the core's panic; `tokens.rs` turns
//! each call's tokens into the wire format of `wire.md` and the answer back
//! into compiler tokens.

extern crate proc_macro;

use proc_macro::TokenStream;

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
        // An answer of tokens: the core's buffer is a vector of words.
        pub fn words(&self) -> &[u32] {
            if self.0.len == 0 {
                return &[];
            }
            if self.0.len % 4 != 0 {
                super::internal_error("an answer of part words from the core");
            }
            // SAFETY: the core hands out `len` readable bytes at `data`,
            // aligned for u32, valid until quenzel_free.
            unsafe { std::slice::from_raw_parts(self.0.data.cast::<u32>(), self.0.len / 4) }
        }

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

// The token work: the optimized crate build.rs made of tokens.rs, or that
// file itself (see build.rs). Rustdoc is not shown build.rs's crate.
mod tokens {
    #[cfg(not(doc))]
    include!(concat!(env!("OUT_DIR"), "/tokens.rs"));
    #[cfg(doc)]
    include!("tokens.rs");
}

use tokens::{decode, encode, internal_error, Scratch};

fn derive(name: &str, input: TokenStream) -> TokenStream {
    let mut scratch = Scratch::take();
    encode(input, &mut scratch);
    let (status, answer) = ffi::derive(name, as_bytes(scratch.wire()), false);
    let output = match status {
        ffi::TOKENS => decode(answer.words(), &mut scratch),
        ffi::PANIC => raise(answer),
        _ => internal_error(&format!("unknown status {status}")),
    };
    if checking() {
        check(name, &mut scratch, &output);
    }
    scratch.keep();
    output
}

fn as_bytes(words: &[u32]) -> &[u8] {
    // SAFETY: any u32 is four readable bytes.
    unsafe { std::slice::from_raw_parts(words.as_ptr().cast::<u8>(), words.len() * 4) }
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

fn check(name: &str, scratch: &mut Scratch, output: &TokenStream) {
    let (status, plain) = ffi::derive(name, as_bytes(scratch.wire()), true);
    if status != ffi::TOKENS {
        internal_error("the plain answer is a panic where the first was not");
    }
    let expected = format!("{:?}", decode(plain.words(), scratch));
    let got = format!("{output:?}");
    if got != expected {
        internal_error(&format!("the answers differ:\n{got}\n{expected}"));
    }
}
