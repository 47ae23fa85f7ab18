// The token work of a call: the item's tokens to wire words, and an answer's
// words back to compiler tokens. build.rs compiles this file as a crate of
// its own, optimized, since a user's build compiles the derive crate at its
// own opt-level (mostly 0) and these loops run for every token of every
// call; where that fails, lib.rs includes it as a module instead. Either way
// it is the same code, so it avoids iterator adapters and slicing that would
// cost at opt-level 0.

extern crate proc_macro;

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};
use std::str::FromStr;

// Record kinds of the wire format; the last two occur in answers only.
const IDENT: u32 = 0;
const PUNCT: u32 = 1;
const LITERAL: u32 = 2;
const OPEN: u32 = 3;
const CLOSE: u32 = 4;
const TEXT: u32 = 5;
const REUSE: u32 = 6;

// The vectors a call works in. The thread keeps them between calls, so that
// a call past the first allocates none of them: each block costs about a
// hundred instructions of the compiler's allocator, a call took seven.
pub struct Scratch {
    // The compiler's side of the input: each span id's span (the call
    // site, each token's, a group's three) and the leaf tokens in order,
    // which references in the answer name.
    spans: Vec<Span>,
    leaves: Vec<TokenTree>,
    // The input's words, and the walk over its groups.
    wire: Vec<u32>,
    walk: Vec<proc_macro::token_stream::IntoIter>,
    // The answer's open groups and its streams being read.
    opens: Vec<Open>,
    levels: Levels,
}

thread_local! {
    static SCRATCH: std::cell::Cell<Option<Box<Scratch>>> = const { std::cell::Cell::new(None) };
}

impl Scratch {
    // The thread's vectors, or new ones.
    pub fn take() -> Box<Scratch> {
        match SCRATCH.with(|kept| kept.take()) {
            Some(scratch) => scratch,
            None => Box::new(Scratch {
                spans: Vec::with_capacity(256),
                leaves: Vec::with_capacity(192),
                wire: Vec::with_capacity(256),
                walk: Vec::with_capacity(8),
                opens: Vec::with_capacity(8),
                levels: Levels { trees: Vec::with_capacity(64), parts: Vec::with_capacity(8) },
            }),
        }
    }

    // Back to the thread, emptied: no token outlives its call. What a huge
    // item grew is let go, so that the thread keeps no more than a common
    // item needs.
    pub fn keep(mut self: Box<Self>) {
        if self.spans.capacity() > 1 << 14 {
            return;
        }
        self.spans.clear();
        self.leaves.clear();
        self.wire.clear();
        self.walk.clear();
        self.opens.clear();
        self.levels.trees.clear();
        self.levels.parts.clear();
        SCRATCH.with(|kept| kept.set(Some(self)));
    }

    // The input's words, once encoded.
    pub fn wire(&self) -> &[u32] {
        &self.wire
    }
}

pub fn internal_error(what: &str) -> ! {
    panic!("quenzel-derive internal error: {what}")
}

// The words being written: `buf` is all zeros beyond `len`, and grows
// before each record so that the record fits. A token's text is written
// straight into the words by the compiler's `Display`, through `fmt::Write`:
// `text` is the word of the length of the text being written, `bytes` its
// bytes so far.
struct Writer<'a> {
    buf: &'a mut Vec<u32>,
    len: usize,
    text: usize,
    bytes: usize,
}

extern "C" {
    // The C library's: one call even at opt-level 0, without the debug
    // checks that `ptr::copy_nonoverlapping` makes there.
    fn memcpy(dst: *mut std::os::raw::c_void, src: *const std::os::raw::c_void, n: usize) -> *mut std::os::raw::c_void;
}

impl Writer<'_> {
    #[inline(always)]
    fn room(&mut self, words: usize) {
        if self.buf.len() - self.len < words {
            self.grow(words);
        }
    }

    #[inline(never)]
    fn grow(&mut self, words: usize) {
        let size = (self.buf.len() + words) * 2;
        self.buf.resize(size, 0);
    }

    // Inlined even at opt-level 0, where a call per record would show.
    #[inline(always)]
    fn word(&mut self, word: u32) {
        self.room(1);
        // SAFETY: `room` made the word at `len` writable.
        unsafe { *self.buf.as_mut_ptr().add(self.len) = word };
        self.len += 1;
    }

    // A leaf record of `kind` and the text of `token`.
    #[inline(always)]
    fn leaf(&mut self, kind: u32, token: &dyn std::fmt::Display) {
        self.room(2);
        let at = self.len;
        // SAFETY: `room` made the two words at `at` writable.
        unsafe { *self.buf.as_mut_ptr().add(at) = kind };
        self.text = at + 1;
        self.bytes = 0;
        self.len = at + 2;
        let _ = std::fmt::write(self, format_args!("{}", token));
        if self.bytes > u32::MAX as usize {
            internal_error("token too long");
        }
        // SAFETY: `text` is a word below `len`.
        unsafe { *self.buf.as_mut_ptr().add(at + 1) = self.bytes as u32 };
        self.len = at + 2 + (self.bytes + 3) / 4;
    }
}

impl std::fmt::Write for Writer<'_> {
    // Appends to the text begun at word `text`, zero-padded to whole words.
    fn write_str(&mut self, s: &str) -> std::fmt::Result {
        let from = self.text + 1;
        let bytes = self.bytes + s.len();
        let words = from + (bytes + 3) / 4;
        if words > self.buf.len() {
            self.grow(words - self.len);
        }
        // SAFETY: the words up to `words` are in `buf`, and the bytes
        // written end within them.
        unsafe {
            let dst = self.buf.as_mut_ptr().add(from).cast::<u8>().add(self.bytes);
            memcpy(dst.cast(), s.as_ptr().cast(), s.len());
        }
        self.bytes = bytes;
        Ok(())
    }
}

// The input's words into `scratch.wire`. Walks with an explicit stack, so no
// input nests deeply enough to overflow.
pub fn encode(input: TokenStream, scratch: &mut Scratch) {
    let Scratch { spans, leaves, wire, walk: stack, .. } = scratch;
    wire.resize(wire.capacity(), 0);
    let mut out = Writer { buf: wire, len: 0, text: 0, bytes: 0 };
    spans.push(Span::call_site());
    stack.push(input.into_iter());
    while let Some(top) = stack.last_mut() {
        let tree = match top.next() {
            Some(tree) => tree,
            None => {
                stack.pop();
                if !stack.is_empty() {
                    out.word(CLOSE);
                }
                continue;
            }
        };
        match tree {
            TokenTree::Group(group) => {
                let delimiter = match group.delimiter() {
                    Delimiter::Parenthesis => 0,
                    Delimiter::Brace => 1,
                    Delimiter::Bracket => 2,
                    Delimiter::None => 3,
                };
                out.word(OPEN | delimiter << 8);
                spans.push(group.span());
                spans.push(group.span_open());
                spans.push(group.span_close());
                stack.push(group.stream().into_iter());
                continue;
            }
            TokenTree::Ident(ref ident) => {
                out.leaf(IDENT, ident);
                spans.push(ident.span());
            }
            TokenTree::Punct(ref punct) => {
                out.word(PUNCT | (punct.as_char() as u32) << 8 | ((punct.spacing() == Spacing::Joint) as u32) << 16);
                spans.push(punct.span());
            }
            TokenTree::Literal(ref literal) => {
                out.leaf(LITERAL, literal);
                spans.push(literal.span());
            }
        }
        leaves.push(tree);
    }
    if spans.len() > 0xffff_fff0 {
        internal_error("too many tokens");
    }
    let len = out.len;
    wire.truncate(len);
}

// The streams being read: the trees of each open group and of the answer
// since its last part, and the parts (texts lexed by the compiler, runs of
// trees already joined) of each. One vector of each serves every group, a
// group's own beginning at the index where it opened.
struct Levels {
    trees: Vec<TokenTree>,
    parts: Vec<TokenStream>,
}

impl Levels {
    // The trees from `first` as one part, before a text part.
    fn flush(&mut self, first: usize) {
        if self.trees.len() > first {
            let run = TokenStream::from_iter(self.trees.drain(first..));
            self.parts.push(run);
        }
    }

    // The stream of the trees from `first` and the parts from `first_part`.
    fn finish(&mut self, first: usize, first_part: usize) -> TokenStream {
        let parts = self.parts.len() - first_part;
        if parts == 0 {
            return TokenStream::from_iter(self.trees.drain(first..));
        }
        if parts == 1 {
            // One text and the trees after it: one call that appends them,
            // where joining the two as streams would take two.
            let mut stream = self.parts.pop().unwrap();
            if self.trees.len() > first {
                stream.extend(self.trees.drain(first..));
            }
            return stream;
        }
        self.flush(first);
        TokenStream::from_iter(self.parts.drain(first_part..))
    }
}

// An open group: its delimiter and span, and where its trees and parts begin.
struct Open {
    delimiter: Delimiter,
    span: Span,
    first: usize,
    first_part: usize,
}

fn truncated() -> ! {
    internal_error("truncated token buffer from the core")
}

// A text of `len` bytes at word `at`: checked to lie within the answer.
fn text_at(words: &[u32], at: usize, len: usize) -> &str {
    if len > (words.len() - at) * 4 {
        truncated();
    }
    // SAFETY: the `len` bytes from word `at` lie within `words`.
    let bytes = unsafe { std::slice::from_raw_parts(words.as_ptr().add(at).cast::<u8>(), len) };
    std::str::from_utf8(bytes).unwrap_or_else(|_| internal_error("token text from the core is not UTF-8"))
}

fn span_of(spans: &[Span], id: u32) -> Span {
    let id = id as usize;
    if id >= spans.len() {
        internal_error(&format!("unknown span id {id}"));
    }
    spans[id]
}

pub fn decode(words: &[u32], scratch: &mut Scratch) -> TokenStream {
    let Scratch { spans, leaves, opens: stack, levels, .. } = scratch;
    let spans: &[Span] = spans;
    let leaves: &[TokenTree] = leaves;
    // Where the current group's trees and parts begin.
    let mut first = 0;
    let mut first_part = 0;
    let end = words.len();
    let mut at = 0;
    while at < end {
        let word = words[at];
        let kind = word & 0xff;
        // Every record but a close has a second word.
        if kind != CLOSE && end - at < 2 {
            truncated();
        }
        match kind {
            IDENT | LITERAL => {
                if end - at < 3 {
                    truncated();
                }
                let span = span_of(spans, words[at + 1]);
                let len = words[at + 2] as usize;
                let text = text_at(words, at + 3, len);
                at += 3 + (len + 3) / 4;
                if kind == LITERAL {
                    push_literal(&mut levels.trees, text, span);
                } else if word >> 8 == 1 {
                    levels.trees.push(TokenTree::Ident(Ident::new_raw(text, span)));
                } else {
                    levels.trees.push(TokenTree::Ident(Ident::new(text, span)));
                }
            }
            PUNCT => {
                let span = span_of(spans, words[at + 1]);
                at += 2;
                let spacing = if (word >> 16) & 1 == 1 { Spacing::Joint } else { Spacing::Alone };
                let mut punct = Punct::new((word >> 8 & 0xff) as u8 as char, spacing);
                punct.set_span(span);
                levels.trees.push(TokenTree::Punct(punct));
            }
            OPEN => {
                let delimiter = match word >> 8 {
                    0 => Delimiter::Parenthesis,
                    1 => Delimiter::Brace,
                    2 => Delimiter::Bracket,
                    3 => Delimiter::None,
                    d => internal_error(&format!("unknown delimiter {d}")),
                };
                // The compiler sets a group's delimiters from one span.
                let span = span_of(spans, words[at + 1]);
                at += 2;
                stack.push(Open { delimiter, span, first, first_part });
                first = levels.trees.len();
                first_part = levels.parts.len();
            }
            CLOSE => {
                at += 1;
                let open = match stack.pop() {
                    Some(open) => open,
                    None => internal_error("unbalanced group in the core's answer"),
                };
                let inner = levels.finish(first, first_part);
                first = open.first;
                first_part = open.first_part;
                let mut group = Group::new(open.delimiter, inner);
                group.set_span(open.span);
                levels.trees.push(TokenTree::Group(group));
            }
            TEXT => {
                let len = words[at + 1] as usize;
                let text = text_at(words, at + 2, len);
                at += 2 + (len + 3) / 4;
                // Call-site tokens the compiler lexes itself, kept as its stream.
                let text = TokenStream::from_str(text)
                    .unwrap_or_else(|_| internal_error("a text from the core does not lex"));
                levels.flush(first);
                levels.parts.push(text);
            }
            REUSE => {
                let leaf = words[at + 1] as usize;
                at += 2;
                if leaf >= leaves.len() {
                    internal_error(&format!("unknown input token {leaf}"));
                }
                levels.trees.push(leaves[leaf].clone());
            }
            kind => internal_error(&format!("unknown record kind {kind}")),
        }
    }
    if !stack.is_empty() {
        internal_error("unclosed group in the core's answer");
    }
    levels.finish(0, 0)
}

fn push_literal(trees: &mut Vec<TokenTree>, text: &str, span: Span) {
    if let Ok(mut literal) = Literal::from_str(text) {
        literal.set_span(span);
        trees.push(TokenTree::Literal(literal));
        return;
    }
    // Anything the compiler does not take as one literal is lexed as tokens.
    match TokenStream::from_str(text) {
        Ok(stream) => {
            for mut tree in stream {
                tree.set_span(span);
                trees.push(tree);
            }
        }
        Err(_) => internal_error(&format!("invalid literal `{text}` from the core")),
    }
}
