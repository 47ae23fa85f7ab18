#include "lang/syntax/item.hpp"

#include "lang/syntax/detail.hpp"

namespace quenzel::lang {

QZ_NODE_DEFAULTS(Visibility);
QZ_NODE_DEFAULTS(FieldDefinition);
QZ_NODE_DEFAULTS(FieldList);
QZ_NODE_DEFAULTS(VariantDefinition);
ItemData::ItemData(DataStruct data) : v(std::move(data)) {}
ItemData::ItemData(DataEnum data) : v(std::move(data)) {}
ItemData::ItemData(DataUnion data) : v(std::move(data)) {}
QZ_NODE_DEFAULTS(ItemData);
QZ_NODE_DEFAULTS(ItemDefinition);


// ---------------------------------------------------------------- Visibility

void Visibility::to_tokens(TokenStream& out) const {
  if (!pub_kw) return;
  out.push(*pub_kw);
  if (paren) {
    // The path belongs inside the parentheses, so it is gathered in its own stream and wrapped;
    // without paren it is not printed at all.
    TokenStream inner;
    if (in_kw) inner.push(*in_kw);
    path.to_tokens(inner);
    out.push(paren->make_group(Delimiter::Parenthesis, std::move(inner)));
  }
}

// Into a node's own member, which starts out inherited: fields and items
// are big, and a result moved into them costs a move of every member.
static SyntaxResult<void> parse_visibility(ParseInput& input, Visibility& vis) {
  // Most have none: one look at the tree, unless it is `pub` or an
  // invisible group.
  const TokenTree* next = input.cursor().current();
  if (!next) return {};
  const Group* group = next->group();
  if (group ? group->delimiter() != Delimiter::None : !next->is_ident("pub")) return {};
  if (!group) {
    // `pub` itself, mostly alone: the tree after it tells, unless it is an
    // invisible group, which the peek below looks through.
    TokenCursor rest;
    const Ident* pub_kw = input.cursor().ident_here(rest);
    const TokenTree* after = rest.current();
    const Group* g = after ? after->group() : nullptr;
    if (!g || g->delimiter() == Delimiter::Brace || g->delimiter() == Delimiter::Bracket) {
      vis.pub_kw = *pub_kw;
      input.advance_to(rest);
      return {};
    }
  }
  if (input.peek(Peek::group(Delimiter::None))) {
    ParseInput ahead = input.fork();
    if (auto g = ahead.parse_group(Delimiter::None); g && g->content.expect_end()) {
      input.advance_to(ahead);
      return {};
    }
  }
  auto pub_kw = input.parse_optional_keyword("pub");
  if (!pub_kw) return {};
  vis.pub_kw = std::move(pub_kw);
  if (!input.peek(Peek::group(Delimiter::Parenthesis))) return {};
  ParseInput ahead = input.fork();
  auto d = ahead.parenthesized();
  if (!d) return {};
  ParseInput& c = d->content;
  if (c.peek_keyword("crate") || c.peek_keyword("self") || c.peek_keyword("super")) {
    QZ_TRY(id, c.parse_any_ident());
    if (c.is_empty()) {
      vis.paren = DelimSpan(*d->group);
      vis.path = SyntaxPath::from_ident(std::move(id));
      input.advance_to(ahead);
    }
    return {};
  }
  if (auto in_kw = c.parse_optional_keyword("in")) {
    QZ_TRY(path, SyntaxPath::parse_mod_style(c));
    QZ_CHECK(c.expect_end());
    vis.paren = DelimSpan(*d->group);
    vis.in_kw = std::move(in_kw);
    vis.path = std::move(path);
    input.advance_to(ahead);
  }
  return {};
}

SyntaxResult<Visibility> Visibility::parse(ParseInput& input) {
  Visibility vis;
  QZ_CHECK(parse_visibility(input, vis));
  return vis;
}

// ---------------------------------------------------------------- fields

void FieldDefinition::to_tokens(TokenStream& out) const {
  detail::print_attrs(out, attrs);
  vis.to_tokens(out);
  // A named field built without a colon token still prints one; an unnamed field prints neither
  // name nor colon.
  if (ident) {
    out.push(*ident);
    (colon ? *colon : Colon()).to_tokens(out);
  }
  ty.to_tokens(out);
}

// A named field (`name: Type`, `_: Type`) or an unnamed one (`Type`), into
// a new field in place.
static SyntaxResult<void> parse_field(ParseInput& input, bool named, FieldDefinition& f) {
  QZ_CHECK(detail::read_outer_attrs(input, f.attrs));
  QZ_CHECK(parse_visibility(input, f.vis));
  if (named) {
    if (const Ident* id = detail::take_plain_ident(input)) {
      f.ident = *id;
    } else {
      QZ_TRY(other, input.peek_keyword("_") ? input.parse_any_ident() : input.parse_ident());
      f.ident = std::move(other);
    }
    QZ_TRY(colon, Colon::parse(input));
    f.colon = colon;
  }
  return detail::parse_type_into(input, f.ty);
}

static SyntaxResult<FieldDefinition> parse_one_field(ParseInput& input, bool named) {
  FieldDefinition f;
  QZ_CHECK(parse_field(input, named, f));
  return f;
}

SyntaxResult<FieldDefinition> FieldDefinition::parse_named(ParseInput& input) { return parse_one_field(input, true); }
SyntaxResult<FieldDefinition> FieldDefinition::parse_unnamed(ParseInput& input) { return parse_one_field(input, false); }

void FieldList::to_tokens(TokenStream& out) const {
  // Has to come before the group is built: a unit list prints no delimiters, while an empty Named
  // or Unnamed list still prints `{}` or `()`.
  if (kind == Unit) return;
  TokenStream inner;
  inner.reserve(fields.size() * 8);  // a few tokens per field; growing is dearer
  fields.to_tokens(inner);
  out.push(delim.make_group(kind == Named ? Delimiter::Brace : Delimiter::Parenthesis, std::move(inner)));
}

// Into an empty list in place.
static SyntaxResult<void> parse_field_list_into(ParseInput& input, FieldList::Kind kind, FieldList& list) {
  const bool named = kind == FieldList::Named;
  QZ_TRY(d, input.parse_group(named ? Delimiter::Brace : Delimiter::Parenthesis));
  list.kind = kind;
  list.delim = DelimSpan(*d.group);
  return SeparatedList<FieldDefinition>::parse_terminated_into(
      d.content, list.fields, [named](ParseInput& in, FieldDefinition& f) { return parse_field(in, named, f); });
}

static SyntaxResult<FieldList> parse_field_list(ParseInput& input, FieldList::Kind kind) {
  FieldList list;
  QZ_CHECK(parse_field_list_into(input, kind, list));
  return list;
}

SyntaxResult<FieldList> FieldList::parse_named(ParseInput& input) { return parse_field_list(input, Named); }
SyntaxResult<FieldList> FieldList::parse_unnamed(ParseInput& input) { return parse_field_list(input, Unnamed); }

// ---------------------------------------------------------------- variants

void VariantDefinition::to_tokens(TokenStream& out) const {
  detail::print_attrs(out, attrs);
  vis.to_tokens(out);
  out.push(ident);
  fields.to_tokens(out);
  // A missing eq token is filled in, so setting discriminant alone is enough; eq without a
  // discriminant prints nothing.
  if (discriminant) {
    (eq ? *eq : Eq()).to_tokens(out);
    discriminant->to_tokens(out);
  }
}

SyntaxResult<VariantDefinition> VariantDefinition::parse(ParseInput& input) {
  VariantDefinition v;
  QZ_CHECK(detail::read_outer_attrs(input, v.attrs));
  QZ_CHECK(parse_visibility(input, v.vis));
  QZ_TRY(ident, input.parse_ident());
  v.ident = std::move(ident);
  if (input.peek(Peek::group(Delimiter::Brace))) {
    QZ_TRY(fields, FieldList::parse_named(input));
    v.fields = std::move(fields);
  } else if (input.peek(Peek::group(Delimiter::Parenthesis))) {
    QZ_TRY(fields, FieldList::parse_unnamed(input));
    v.fields = std::move(fields);
  }
  if (input.peek_punct("=")) {
    QZ_TRY(eq, Eq::parse(input));
    QZ_TRY(value, SyntaxExpr::parse_until_comma(input));
    v.eq = eq;
    v.discriminant = std::move(value);
  }
  return v;
}

// ---------------------------------------------------------------- items

const Ident& ItemData::keyword() const {
  if (auto* s = as_struct()) return s->struct_kw;
  if (auto* e = as_enum()) return e->enum_kw;
  // Neither struct nor enum leaves union, so the pointer is not tested. A fourth alternative in
  // ItemData would need its own branch here.
  return as_union()->union_kw;
}

void ItemDefinition::to_tokens(TokenStream& out) const {
  // Only a size hint: two tokens per attribute plus eight for the rest, so 3 attributes ask for
  // room for 14 more.
  out.reserve(out.size() + attrs.size() * 2 + 8);
  detail::print_attrs(out, attrs);
  vis.to_tokens(out);
  out.push(data.keyword());
  out.push(ident);
  generics.to_tokens(out);
  auto print_where = [&] {
    if (generics.where_clause) generics.where_clause->to_tokens(out);
  };
  if (auto* s = data.as_struct()) {
    // `struct W<T>(T) where T: Clone;` has its clause after the parentheses; a braced or unit
    // struct has it before. For a unit struct the field list prints nothing, so the semicolon
    // follows the clause directly.
    if (s->fields.is_unnamed()) {
      s->fields.to_tokens(out);
      print_where();
    } else {
      print_where();
      s->fields.to_tokens(out);
    }
    if (s->semi) s->semi->to_tokens(out);
  } else if (auto* e = data.as_enum()) {
    print_where();
    TokenStream inner;
    inner.reserve(e->variants.size() * 4);
    e->variants.to_tokens(inner);
    out.push(e->brace.make_group(Delimiter::Brace, std::move(inner)));
  } else {
    print_where();
    data.as_union()->fields.to_tokens(out);
  }
}

static SyntaxResult<void> parse_where(ParseInput& input, ItemGenerics& generics) {
  return detail::parse_where_into(input, generics.where_clause.emplace());
}

// What follows the item's name and generics, into the item's own body in
// place. Plain peeks choose the way; only an error makes the lookahead
// that names every alternative tried there.
static SyntaxResult<void> parse_struct_body(ParseInput& input, DataStruct& s, ItemGenerics& generics) {
  const bool where_first = input.peek_keyword("where");
  if (where_first) QZ_CHECK(parse_where(input, generics));
  if (!where_first && input.peek(Peek::group(Delimiter::Parenthesis))) {
    QZ_CHECK(parse_field_list_into(input, FieldList::Unnamed, s.fields));
    const bool where_after = input.peek_keyword("where");
    if (where_after) QZ_CHECK(parse_where(input, generics));
    if (!input.peek_punct(";")) {
      Lookahead1 la = input.lookahead1();
      if (!where_after) la.peek_keyword("where");
      la.peek_punct(";");
      return la.error();
    }
    s.semi = Semi::parse_optional(input);
    return {};
  }
  if (input.peek(Peek::group(Delimiter::Brace))) return parse_field_list_into(input, FieldList::Named, s.fields);
  if (input.peek_punct(";")) {
    s.semi = Semi::parse_optional(input);
    return {};
  }
  Lookahead1 la = input.lookahead1();
  if (!where_first) {
    la.peek_keyword("where");
    la.peek(Peek::group(Delimiter::Parenthesis));
  }
  la.peek(Peek::group(Delimiter::Brace));
  la.peek_punct(";");
  return la.error();
}

static SyntaxResult<void> parse_item_into(ParseInput& input, ItemDefinition& item) {
  QZ_CHECK(detail::read_outer_attrs(input, item.attrs));
  QZ_CHECK(parse_visibility(input, item.vis));

  enum { Struct, Enum, Union } kind;
  if (input.peek_keyword("struct")) {
    kind = Struct;
  } else if (input.peek_keyword("enum")) {
    kind = Enum;
  } else if (input.peek_keyword("union")) {
    kind = Union;
  } else {
    Lookahead1 la = input.lookahead1();
    la.peek_keyword("struct");
    la.peek_keyword("enum");
    la.peek_keyword("union");
    return la.error();
  }
  QZ_TRY(kw, input.parse_any_ident());
  if (const Ident* id = detail::take_plain_ident(input)) {
    item.ident = *id;
  } else {
    QZ_TRY(ident, input.parse_ident());
    item.ident = std::move(ident);
  }
  QZ_CHECK(detail::parse_generics_into(input, item.generics));

  switch (kind) {
    case Struct: {
      DataStruct& s = *item.data.as_struct();
      s.struct_kw = std::move(kw);
      return parse_struct_body(input, s, item.generics);
    }
    case Enum: {
      if (input.peek_keyword("where")) QZ_CHECK(parse_where(input, item.generics));
      QZ_TRY(d, input.braced());
      QZ_TRY(variants, SeparatedList<VariantDefinition>::parse_terminated(d.content));
      item.data.v = DataEnum{std::move(kw), DelimSpan(*d.group), std::move(variants)};
      return {};
    }
    case Union: {
      if (input.peek_keyword("where")) QZ_CHECK(parse_where(input, item.generics));
      QZ_TRY(fields, FieldList::parse_named(input));
      item.data.v = DataUnion{std::move(kw), std::move(fields)};
      return {};
    }
  }
  return {};
}

SyntaxResult<ItemDefinition> ItemDefinition::parse(ParseInput& input) {
  ItemDefinition item;
  Arena* const outer = input.arena();
  input.use_arena(&item.arena);  // the item's nodes go with it
  SyntaxResult<void> read = parse_item_into(input, item);
  input.use_arena(outer);
  if (!read) return std::move(read).error();
  return item;
}

// parse_complete, with the item read into the result in place: it is
// returned as it is, without a move.
SyntaxResult<ItemDefinition> parse_item(const TokenStream& tokens, void* room, std::size_t room_bytes) {
  TokenBuffer buffer(tokens);
  ParseInput input = buffer.input();
  SyntaxResult<ItemDefinition> result{DefaultValue()};
  if (room) result->arena.begin_in(room, room_bytes);
  input.use_arena(&result->arena);
  SyntaxResult<void> read = parse_item_into(input, *result);
  if (read) read = input.expect_end();
  if (!read) result = SyntaxResult<ItemDefinition>(std::move(read).error());
  return result;
}

}  // namespace quenzel::lang
