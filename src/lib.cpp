#include "src/lib.hpp"

#include <array>
#include <string>

namespace quenzel {

namespace {

constexpr std::array<Registration, 18> kRegistrations{{
    {"AsMut", "as_mut", as_mut_derive},
    {"AsRef", "as_ref", as_ref_derive},
    {"Constructor", "", constructor_derive},
    {"Deref", "deref", deref_derive},
    {"DerefMut", "deref_mut", deref_mut_derive},
    {"Display", "display", display_derive},
    {"Binary", "binary", binary_derive},
    {"Octal", "octal", octal_derive},
    {"LowerHex", "lower_hex", lower_hex_derive},
    {"UpperHex", "upper_hex", upper_hex_derive},
    {"LowerExp", "lower_exp", lower_exp_derive},
    {"UpperExp", "upper_exp", upper_exp_derive},
    {"Pointer", "pointer", pointer_derive},
    {"From", "from", from_derive},
    {"Into", "into", into_derive},
    {"IsVariant", "is_variant", is_variant_derive},
    {"TryUnwrap", "try_unwrap", try_unwrap_derive},
    {"Unwrap", "unwrap", unwrap_derive},
}};

// A derive whose expansion is not built yet refuses with a compile error,
// `::core::compile_error! { "..." }` at the call site, so that no user
// mistakes an empty expansion for a working one.
lang::TokenStream not_available(std::string_view trait_name) {
  using lang::Punct, lang::Spacing;
  lang::TokenStream message{lang::Literal::string("the `" + std::string(trait_name) +
                                                  "` derive is not available yet")};
  return {
      Punct(':', Spacing::Joint), Punct(':', Spacing::Alone), lang::Ident("core"),
      Punct(':', Spacing::Joint), Punct(':', Spacing::Alone), lang::Ident("compile_error"),
      Punct('!', Spacing::Alone), lang::Group(lang::Delimiter::Brace, std::move(message)),
  };
}

}  // namespace

std::span<const Registration> registrations() { return kRegistrations; }

const Registration* find_registration(std::string_view trait_name) {
  for (const Registration& r : kRegistrations)
    if (r.trait_name == trait_name) return &r;
  return nullptr;
}

// Entry functions. Each one parses the item, calls its expansion and turns
// the result into the output; until the expansions exist they refuse.
lang::TokenStream as_mut_derive(const lang::TokenStream&) { return not_available("AsMut"); }
lang::TokenStream as_ref_derive(const lang::TokenStream&) { return not_available("AsRef"); }
lang::TokenStream constructor_derive(const lang::TokenStream&) { return not_available("Constructor"); }
lang::TokenStream deref_derive(const lang::TokenStream&) { return not_available("Deref"); }
lang::TokenStream deref_mut_derive(const lang::TokenStream&) { return not_available("DerefMut"); }
lang::TokenStream display_derive(const lang::TokenStream&) { return not_available("Display"); }
lang::TokenStream binary_derive(const lang::TokenStream&) { return not_available("Binary"); }
lang::TokenStream octal_derive(const lang::TokenStream&) { return not_available("Octal"); }
lang::TokenStream lower_hex_derive(const lang::TokenStream&) { return not_available("LowerHex"); }
lang::TokenStream upper_hex_derive(const lang::TokenStream&) { return not_available("UpperHex"); }
lang::TokenStream lower_exp_derive(const lang::TokenStream&) { return not_available("LowerExp"); }
lang::TokenStream upper_exp_derive(const lang::TokenStream&) { return not_available("UpperExp"); }
lang::TokenStream pointer_derive(const lang::TokenStream&) { return not_available("Pointer"); }
lang::TokenStream from_derive(const lang::TokenStream&) { return not_available("From"); }
lang::TokenStream into_derive(const lang::TokenStream&) { return not_available("Into"); }
lang::TokenStream is_variant_derive(const lang::TokenStream&) { return not_available("IsVariant"); }
lang::TokenStream try_unwrap_derive(const lang::TokenStream&) { return not_available("TryUnwrap"); }
lang::TokenStream unwrap_derive(const lang::TokenStream&) { return not_available("Unwrap"); }

}  // namespace quenzel
