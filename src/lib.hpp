// The registration table of the 18 derives and their entry functions.
//
// The Rust bridge (bridge/lib.rs) declares the same derives, in the same
// order and with the same helper attributes, to the compiler; each call
// reaches the entry function of its row through the C ABI (src/ffi.hpp).
#pragma once

#include "lang/string.hpp"
#include "lang/tokens.hpp"

namespace quenzel {

// Takes the tokens of the one item the derive is attached to and gives the
// generated code or one compile error. Any other outcome ends the call with
// lang::Panic.
using EntryFunction = lang::TokenStream (*)(const lang::TokenStream& input);

struct Registration {
  lang::Str trait_name;
  lang::Str helper_attribute;  // empty: the derive declares none
  EntryFunction entry;
};

lang::TokenStream as_mut_derive(const lang::TokenStream& input);
lang::TokenStream as_ref_derive(const lang::TokenStream& input);
lang::TokenStream constructor_derive(const lang::TokenStream& input);
lang::TokenStream deref_derive(const lang::TokenStream& input);
lang::TokenStream deref_mut_derive(const lang::TokenStream& input);
lang::TokenStream display_derive(const lang::TokenStream& input);
lang::TokenStream binary_derive(const lang::TokenStream& input);
lang::TokenStream octal_derive(const lang::TokenStream& input);
lang::TokenStream lower_hex_derive(const lang::TokenStream& input);
lang::TokenStream upper_hex_derive(const lang::TokenStream& input);
lang::TokenStream lower_exp_derive(const lang::TokenStream& input);
lang::TokenStream upper_exp_derive(const lang::TokenStream& input);
lang::TokenStream pointer_derive(const lang::TokenStream& input);
lang::TokenStream from_derive(const lang::TokenStream& input);
lang::TokenStream into_derive(const lang::TokenStream& input);
lang::TokenStream is_variant_derive(const lang::TokenStream& input);
lang::TokenStream try_unwrap_derive(const lang::TokenStream& input);
lang::TokenStream unwrap_derive(const lang::TokenStream& input);

// The 18 derives in registration order.
lang::Slice<Registration> registrations();

// The row of the derive with this trait name, or null.
const Registration* find_registration(lang::Str trait_name);

}  // namespace quenzel
