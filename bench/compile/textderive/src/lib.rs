//! The compiler's own cost of taking a derive's output: the derives of
//! quenzel by name, each returning the output quenzel gives for the item,
//! written out beforehand by the benchmark, through one `TokenStream::from_str`
//! and with no work of their own.
extern crate proc_macro;
use proc_macro::{TokenStream, TokenTree};
use std::collections::HashMap;
use std::str::FromStr;
use std::sync::OnceLock;

// The table beside the crate being compiled, of records
// `<item> <length>\n<text>`: its derive's items alone, read once and kept,
// so that a call costs a lookup and nothing is copied.
fn table() -> &'static HashMap<&'static str, &'static str> {
    static TABLE: OnceLock<HashMap<&'static str, &'static str>> = OnceLock::new();
    TABLE.get_or_init(|| {
        let dir = std::env::var("CARGO_MANIFEST_DIR").expect("cargo names the crate's directory");
        let all = std::fs::read_to_string(format!("{dir}/table.txt")).expect("the text table is readable");
        let mut rest: &'static str = Box::leak(all.into_boxed_str());
        let mut table = HashMap::new();
        while let Some((head, tail)) = rest.split_once('\n') {
            let (item, len) = head.split_once(' ').unwrap();
            let len: usize = len.parse().unwrap();
            table.insert(item, &tail[..len]);
            rest = &tail[len..];
        }
        table
    })
}

fn emit(_derive: &str, input: TokenStream) -> TokenStream {
    let mut after_keyword = false;
    for tree in input {
        if let TokenTree::Ident(ident) = tree {
            let name = ident.to_string();
            if after_keyword {
                return TokenStream::from_str(table()[name.as_str()]).unwrap();
            }
            after_keyword = matches!(name.as_str(), "struct" | "enum" | "union");
        }
    }
    TokenStream::new()
}

include!("../../derives.rs");
