//! The floor of a derive call's cost: the derives of quenzel by name, reading
//! nothing and emitting nothing. The benchmark writes their output out beside
//! the items instead.
extern crate proc_macro;
use proc_macro::TokenStream;

fn emit(_derive: &str, _input: TokenStream) -> TokenStream {
    TokenStream::new()
}

include!("../../derives.rs");
