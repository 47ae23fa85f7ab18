//! Prints the token stream a derive receives, one token per line, in the
//! format of `quenzel-expand --tokens`, between marker lines.
use proc_macro::{Delimiter, Spacing, TokenStream, TokenTree};

fn delimiter(d: Delimiter) -> &'static str {
    match d {
        Delimiter::Parenthesis => "(",
        Delimiter::Brace => "{",
        Delimiter::Bracket => "[",
        Delimiter::None => "none",
    }
}

fn dump(stream: TokenStream, out: &mut String) {
    for tree in stream {
        match tree {
            TokenTree::Ident(i) => {
                out.push_str("IDENT ");
                out.push_str(&i.to_string());
            }
            TokenTree::Punct(p) => {
                out.push_str("PUNCT ");
                out.push(p.as_char());
                out.push_str(if p.spacing() == Spacing::Joint { " J" } else { " A" });
            }
            TokenTree::Literal(l) => {
                out.push_str("LIT ");
                out.push_str(&l.to_string());
            }
            TokenTree::Group(g) => {
                let d = delimiter(g.delimiter());
                out.push_str("OPEN ");
                out.push_str(d);
                out.push('\n');
                dump(g.stream(), out);
                out.push_str("CLOSE ");
                out.push_str(d);
            }
        }
        out.push('\n');
    }
}

#[proc_macro_derive(Dump)]
pub fn derive_dump(input: TokenStream) -> TokenStream {
    let mut out = String::from("=== BEGIN\n");
    dump(input, &mut out);
    out.push_str("=== END\n");
    print!("{out}");
    TokenStream::new()
}
