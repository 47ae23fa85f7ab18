#include "src/lib.hpp"

#include "lang/panic.hpp"
#include "lang/string.hpp"
#include "lang/syntax/item.hpp"
#include "src/as/mut.hpp"
#include "src/as/ref.hpp"
#include "src/constructor/expand.hpp"
#include "src/deref/expand.hpp"
#include "src/deref_mut/expand.hpp"
#include "src/fmt/display.hpp"
#include "src/from/expand.hpp"
#include "src/into/expand.hpp"
#include "src/is_variant/expand.hpp"
#include "src/output.hpp"
#include "src/try_unwrap/expand.hpp"
#include "src/unwrap/expand.hpp"
#include "src/utils/text.hpp"

namespace quenzel {

namespace {

constexpr Registration kRegistrations[] = {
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
};

// The three steps every entry takes: parse the item (a failure panics as an
// unwrapped parse result would), expand it, and turn the result into output.
template <auto expand>
lang::TokenStream run(const lang::TokenStream& input, lang::Str trait_name) {
  // The item's nodes are made on this frame, which outlives the item.
  alignas(16) unsigned char room[16384];
  lang::SyntaxResult<lang::ItemDefinition> item = lang::parse_item(input, room, sizeof room);
  if (!item) lang::panic(utils::concat({"called `Result::unwrap()` on an `Err` value: ", item.error().debug()}));
  return Output::process(expand(*item, trait_name));
}

}  // namespace

lang::Slice<Registration> registrations() { return kRegistrations; }

const Registration* find_registration(lang::Str trait_name) {
  for (const Registration& r : kRegistrations)
    if (r.trait_name == trait_name) return &r;
  return nullptr;
}

// Entry functions, one per row; each names the expansion it runs.
lang::TokenStream as_mut_derive(const lang::TokenStream& input) { return run<as::mut::expand>(input, "AsMut"); }
// The name repeats the row's `trait_name` by hand, and nothing here compares the two, so change
// them together.
lang::TokenStream as_ref_derive(const lang::TokenStream& input) { return run<as::ref::expand>(input, "AsRef"); }
lang::TokenStream constructor_derive(const lang::TokenStream& input) { return run<constructor::expand>(input, "Constructor"); }
lang::TokenStream deref_derive(const lang::TokenStream& input) { return run<deref::expand>(input, "Deref"); }
lang::TokenStream deref_mut_derive(const lang::TokenStream& input) { return run<deref_mut::expand>(input, "DerefMut"); }
lang::TokenStream display_derive(const lang::TokenStream& input) { return run<fmt::display::expand>(input, "Display"); }
// `Display` and the seven entries from here to `Pointer` share one expansion, and only the name
// tells it which trait to implement.
lang::TokenStream binary_derive(const lang::TokenStream& input) { return run<fmt::display::expand>(input, "Binary"); }
lang::TokenStream octal_derive(const lang::TokenStream& input) { return run<fmt::display::expand>(input, "Octal"); }
lang::TokenStream lower_hex_derive(const lang::TokenStream& input) { return run<fmt::display::expand>(input, "LowerHex"); }
lang::TokenStream upper_hex_derive(const lang::TokenStream& input) { return run<fmt::display::expand>(input, "UpperHex"); }
lang::TokenStream lower_exp_derive(const lang::TokenStream& input) { return run<fmt::display::expand>(input, "LowerExp"); }
lang::TokenStream upper_exp_derive(const lang::TokenStream& input) { return run<fmt::display::expand>(input, "UpperExp"); }
lang::TokenStream pointer_derive(const lang::TokenStream& input) { return run<fmt::display::expand>(input, "Pointer"); }
lang::TokenStream from_derive(const lang::TokenStream& input) { return run<from::expand>(input, "From"); }
lang::TokenStream into_derive(const lang::TokenStream& input) { return run<into::expand>(input, "Into"); }
lang::TokenStream is_variant_derive(const lang::TokenStream& input) { return run<is_variant::expand>(input, "IsVariant"); }
lang::TokenStream try_unwrap_derive(const lang::TokenStream& input) { return run<try_unwrap::expand>(input, "TryUnwrap"); }
lang::TokenStream unwrap_derive(const lang::TokenStream& input) { return run<unwrap::expand>(input, "Unwrap"); }

}  // namespace quenzel
