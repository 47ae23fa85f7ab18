//! The floor of a derive call's cost: the derives of quenzel by name, reading
//! nothing and emitting nothing. The benchmark writes their output out beside
//! the items instead.
extern crate proc_macro;
use proc_macro::TokenStream;

fn emit(_derive: &str, _input: TokenStream) -> TokenStream {
    TokenStream::new()
}

macro_rules! derives {
    ($($name:ident $(($attr:ident))? => $function:ident;)*) => {$(
        #[proc_macro_derive($name $(, attributes($attr))?)]
        pub fn $function(input: TokenStream) -> TokenStream {
            emit(stringify!($name), input)
        }
    )*};
}

// The derives of quenzel, with the same helper attributes.
derives! {
    AsMut(as_mut) => asmut_derive;
    AsRef(as_ref) => asref_derive;
    Constructor => constructor_derive;
    Deref(deref) => deref_derive;
    DerefMut(deref_mut) => derefmut_derive;
    Display(display) => display_derive;
    Binary(binary) => binary_derive;
    Octal(octal) => octal_derive;
    LowerHex(lower_hex) => lowerhex_derive;
    UpperHex(upper_hex) => upperhex_derive;
    LowerExp(lower_exp) => lowerexp_derive;
    UpperExp(upper_exp) => upperexp_derive;
    Pointer(pointer) => pointer_derive;
    From(from) => from_derive;
    Into(into) => into_derive;
    IsVariant(is_variant) => isvariant_derive;
    TryUnwrap(try_unwrap) => tryunwrap_derive;
    Unwrap(unwrap) => unwrap_derive;
}
