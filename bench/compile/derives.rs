// The derives of quenzel by name, with the same helper attributes, each
// handing its input to the including crate's `emit`. Shared by the benchmark's
// null and text derives.
macro_rules! derives {
    ($($name:ident $(($attr:ident))? => $function:ident;)*) => {$(
        #[proc_macro_derive($name $(, attributes($attr))?)]
        pub fn $function(input: TokenStream) -> TokenStream {
            emit(stringify!($name), input)
        }
    )*};
}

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
