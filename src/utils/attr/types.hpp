// A comma-separated list of types, possibly empty.
#pragma once

#include <type_traits>

#include "src/utils/attr/parse_multiple.hpp"

namespace quenzel::utils::attr::types {

struct Types : ParseMultiple<Types> {
  lang::SeparatedList<lang::SyntaxType> types;

  // Out of line: the list is moved and dropped wherever a kind holding
  // Types is.
  Types();
  explicit Types(lang::SeparatedList<lang::SyntaxType> list);
  QZ_VALUE_MEMBERS(Types);

  // Types in the full grammar up to the end of the list, a trailing comma
  // allowed; malformed input fails with the syntax facility's messages.
  static SyntaxResult<Types> parse(ParseInput& input);
  // Never fails: the earlier list's types, then the later list's, over the
  // two spans joined.
  static SyntaxResult<Spanning<Types>> merge_attrs(Spanning<Types> prev, Spanning<Types> next, const Ident& name);

  friend bool operator==(const Types& a, const Types& b) { return a.types == b.types; }
};

// How a type list is read by the out-of-line readers of the kinds that hold
// one: a function with its context, for a derive that treats the list
// specially (`From` looks for its retired form first). Every other kind
// of those readers reads by its own grammar.
struct TypesHook {
  SyntaxResult<Types> (*parse)(ParseInput& input, const void* context);
  const void* context;

  // The plain grammar.
  static TypesHook plain();
};

// The framework's parser hook over a TypesHook.
struct ViaTypesHook {
  TypesHook types;

  template <class K>
  SyntaxResult<K> parse(ParseInput& input) const {
    if constexpr (std::is_same_v<K, Types>)
      return types.parse(input, types.context);
    else
      return K::parse(input);
  }
};

}  // namespace quenzel::utils::attr::types
