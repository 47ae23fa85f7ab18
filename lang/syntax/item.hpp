// The item definition a derive is given: a struct, enum or union.
#pragma once


#include "lang/syntax/tree.hpp"
#include "lang/vec.hpp"

namespace quenzel::lang {

// `pub`, `pub(crate)`, `pub(self)`, `pub(super)`, `pub(in path)`, or nothing.
struct Visibility {
  enum class Kind : std::uint8_t { Inherited, Public, Restricted };

  Optional<Ident> pub_kw;
  Optional<DelimSpan> paren;  // restricted forms
  Optional<Ident> in_kw;      // `pub(in path)`
  SyntaxPath path;                 // `crate`, `self`, `super` or the `in` path

  Visibility() {}
  QZ_VALUE_MEMBERS(Visibility);

  Kind kind() const {
    return !pub_kw ? Kind::Inherited : paren ? Kind::Restricted : Kind::Public;
  }
  bool is_inherited() const { return !pub_kw; }

  void to_tokens(TokenStream& out) const;
  // Never fails on a missing `pub`: that is the inherited visibility. An
  // empty invisible group (an empty `$vis`) is taken as inherited too.
  static SyntaxResult<Visibility> parse(ParseInput& input);
  bool operator==(const Visibility&) const = default;
};

// One field: attributes, visibility, identifier (named fields only), type.
struct FieldDefinition {
  FieldDefinition() {}
  QZ_VALUE_MEMBERS(FieldDefinition);

  Vec<SyntaxAttribute> attrs;
  Visibility vis;
  Optional<Ident> ident;
  Optional<Colon> colon;
  SyntaxType ty;

  void to_tokens(TokenStream& out) const;
  static SyntaxResult<FieldDefinition> parse_named(ParseInput& input);
  static SyntaxResult<FieldDefinition> parse_unnamed(ParseInput& input);
};

// The fields of a struct, union or variant: `{ a: A, b: B }`, `(A, B)`, or none.
class FieldList {
 public:
  enum Kind : std::uint8_t { Named, Unnamed, Unit };

  Kind kind = Unit;
  DelimSpan delim;  // the braces or parentheses; unused for Unit
  SeparatedList<FieldDefinition> fields;

  FieldList() {}
  QZ_VALUE_MEMBERS(FieldList);

  bool is_named() const { return kind == Named; }
  bool is_unnamed() const { return kind == Unnamed; }
  bool is_unit() const { return kind == Unit; }
  std::size_t size() const { return fields.size(); }
  bool empty() const { return fields.empty(); }
  auto begin() const { return fields.begin(); }
  auto end() const { return fields.end(); }
  auto begin() { return fields.begin(); }
  auto end() { return fields.end(); }

  void to_tokens(TokenStream& out) const;
  static SyntaxResult<FieldList> parse_named(ParseInput& input);    // `{ ... }`
  static SyntaxResult<FieldList> parse_unnamed(ParseInput& input);  // `( ... )`
};

// One enum variant: attributes, identifier, fields, optional `= discriminant`.
struct VariantDefinition {
  VariantDefinition() {}
  QZ_VALUE_MEMBERS(VariantDefinition);

  Vec<SyntaxAttribute> attrs;
  Visibility vis;  // the grammar allows one; the compiler refuses it later
  Ident ident;
  FieldList fields;
  Optional<Eq> eq;
  Optional<SyntaxExpr> discriminant;

  void to_tokens(TokenStream& out) const;
  static SyntaxResult<VariantDefinition> parse(ParseInput& input);
};

struct DataStruct {
  Ident struct_kw;
  FieldList fields;
  Optional<Semi> semi;  // unit and tuple structs
};
struct DataEnum {
  Ident enum_kw;
  DelimSpan brace;
  SeparatedList<VariantDefinition> variants;
};
struct DataUnion {
  Ident union_kw;
  FieldList fields;  // always named
};

// The body of an item; each keeps the span of its keyword.
class ItemData {
 public:
  enum Kind : std::uint8_t { Struct, Enum, Union };

  OneOf<DataStruct, DataEnum, DataUnion> v;

  ItemData() = default;
  ItemData(DataStruct data);
  ItemData(DataEnum data);
  ItemData(DataUnion data);
  QZ_VALUE_MEMBERS(ItemData);

  Kind kind() const { return static_cast<Kind>(v.index()); }
  const DataStruct* as_struct() const { return v.get_if<DataStruct>(); }
  DataStruct* as_struct() { return v.get_if<DataStruct>(); }
  const DataEnum* as_enum() const { return v.get_if<DataEnum>(); }
  DataEnum* as_enum() { return v.get_if<DataEnum>(); }
  const DataUnion* as_union() const { return v.get_if<DataUnion>(); }
  DataUnion* as_union() { return v.get_if<DataUnion>(); }
  // The `struct`, `enum` or `union` keyword.
  const Ident& keyword() const;
};

// The parsed input of a derive: outer attributes, visibility, identifier,
// generics and body.
struct ItemDefinition {
  ItemDefinition() {}
  QZ_VALUE_MEMBERS(ItemDefinition);

  // Where parse_item keeps the item's lists and boxes; first, so that it is
  // dropped after every node in it. A part moved out of the item must not
  // outlive it: copy it instead.
  Arena arena;
  Vec<SyntaxAttribute> attrs;
  Visibility vis;
  Ident ident;
  ItemGenerics generics;
  ItemData data;

  // As read: the where clause stands after the fields of a tuple struct and
  // before the body otherwise.
  void to_tokens(TokenStream& out) const;
  static SyntaxResult<ItemDefinition> parse(ParseInput& input);
};

// Exactly one struct, enum or union and nothing after it ("unexpected
// token" at leftovers); other items fail with
// "expected one of: `struct`, `enum`, `union`".
// Given `room`, the item's nodes are made there first; it must then outlive
// the item (see Arena::begin_in).
SyntaxResult<ItemDefinition> parse_item(const TokenStream& tokens, void* room = nullptr, std::size_t room_bytes = 0);

}  // namespace quenzel::lang
