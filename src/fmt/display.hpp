// `#[derive(Display)]` and the seven other formatting derives (`Binary`,
// `Octal`, `LowerHex`, `UpperHex`, `LowerExp`, `UpperExp`, `Pointer`): one
// expansion, the trait name the only difference.
#pragma once

#include <utility>

#include "lang/optional.hpp"
#include "lang/string.hpp"
#include "lang/syntax/item.hpp"
#include "lang/vec.hpp"
#include "src/fmt/fmt.hpp"
#include "src/utils/attr/parse_multiple.hpp"
#include "src/utils/attr/rename_all.hpp"

namespace quenzel::fmt::display {

// The helper attribute at one level (the item, or a variant): at most one
// format, at most one `rename_all`, and every bounds list.
struct ContainerAttributes : utils::attr::ParseMultiple<ContainerAttributes> {
  lang::Optional<utils::attr::rename_all::RenameAll> rename_all;
  fmt::ContainerAttributes common;

  ContainerAttributes();
  ContainerAttributes(ContainerAttributes&&) noexcept;
  ContainerAttributes& operator=(ContainerAttributes&&) noexcept;
  ~ContainerAttributes();

  static lang::SyntaxResult<ContainerAttributes> parse(lang::ParseInput& input);
  static lang::SyntaxResult<utils::spanning::Spanning<ContainerAttributes>> merge_attrs(
      utils::spanning::Spanning<ContainerAttributes> prev, utils::spanning::Spanning<ContainerAttributes> next,
      const lang::Ident& name);
};

// One struct or enum variant, as the bounds and the body are made from it.
struct Expansion {
  const ContainerAttributes& attrs;
  const lang::Ident& ident;
  const lang::FieldList& fields;
  const lang::Vec<const lang::Ident*>& type_params;
  const lang::Ident& trait_ident;
  const FmtAttribute* shared_attr;  // the enum's own format, if any

  struct SharedInfo {
    bool has_shared;  // the enum's format takes part in this record's body
    bool wrapping;    // ... around the record's own output, through `_variant`
  };
  SharedInfo shared_attr_info() const;
  // The where predicates the body needs, as tokens.
  lang::Vec<lang::TokenStream> generate_bounds() const;
  lang::SyntaxResult<lang::TokenStream> generate_body() const;
};

// The `fmt` impl of the trait named `trait_name` for the item, or the first error.
lang::SyntaxResult<lang::TokenStream> expand(const lang::ItemDefinition& input, lang::Str trait_name);

// The table's own copy of one of the eight trait names.
lang::Str normalize_trait_name(lang::Str trait_name);
// `"{}"`, `"{:x}"`, ...: how a single field is formatted when a shared
// format wraps it.
lang::Str trait_name_to_default_placeholder_literal(const lang::Ident& trait_ident);

}  // namespace quenzel::fmt::display
