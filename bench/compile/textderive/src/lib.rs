//! The compiler's own cost of taking a derive's output: the derives of
//! quenzel by name, each returning the output quenzel gives for the item,
//! written out beforehand by the benchmark, through one `TokenStream::from_str`
//! and with no work of their own.
extern crate proc_macro;
use proc_macro::{TokenStream, TokenTree};
use std::collections::HashMap;
use std::str::FromStr;
use std::sync::OnceLock;

// QZ_TEXT_TABLE names the file of records `<derive> <item> <length>\n<text>`.
fn table() -> &'static HashMap<(String, String), String> {
    static TABLE: OnceLock<HashMap<(String, String), String>> = OnceLock::new();
    TABLE.get_or_init(|| {
        let path = std::env::var("QZ_TEXT_TABLE").expect("QZ_TEXT_TABLE names the text table");
        let all = std::fs::read_to_string(path).expect("the text table is readable");
        let mut table = HashMap::new();
        let mut rest = all.as_str();
        while let Some((head, tail)) = rest.split_once('\n') {
            let mut words = head.split(' ');
            let (derive, item) = (words.next().unwrap(), words.next().unwrap());
            let len: usize = words.next().unwrap().parse().unwrap();
            table.insert((derive.to_string(), item.to_string()), tail[..len].to_string());
            rest = &tail[len..];
        }
        table
    })
}

fn emit(derive: &str, input: TokenStream) -> TokenStream {
    let mut after_keyword = false;
    for tree in input {
        if let TokenTree::Ident(ident) = tree {
            let name = ident.to_string();
            if after_keyword {
                return TokenStream::from_str(&table()[&(derive.to_string(), name)]).unwrap();
            }
            after_keyword = matches!(name.as_str(), "struct" | "enum" | "union");
        }
    }
    TokenStream::new()
}

include!("../../derives.rs");
