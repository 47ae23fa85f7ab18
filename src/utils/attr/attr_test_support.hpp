// Test helpers: an item read from source text, its attributes, and where an
// error or a value points.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>

#include "lang/lexer.hpp"
#include "lang/string.hpp"
#include "lang/syntax/item.hpp"

namespace quenzel::utils::attr::testing {

struct ReadItem {
  lang::SpanTable spans;
  lang::ItemDefinition item;

  const lang::Vec<lang::SyntaxAttribute>& attrs() const { return item.attrs; }
  lang::String where(lang::Span span) const { return spans.describe(span); }
  lang::String where(const lang::SyntaxError& error) const { return spans.describe(error.span()); }
};

inline ReadItem read_item(lang::Str source) {
  lang::LexResult lexed = lang::lex(source);
  if (lexed.error) throw std::invalid_argument("test source does not lex: " + lexed.error->message);
  auto item = lang::parse_item(lexed.tokens);
  if (!item) throw std::invalid_argument("test source does not parse: " + item.error().message());
  return ReadItem{std::move(lexed.spans), std::move(*item)};
}

// The attribute name a derive passes.
inline lang::Ident name(lang::Str text) { return lang::Ident(lang::String(text)); }

// "message @ LINE:COL-LINE:COL" of a failed reading, or "ok".
template <class Result>
lang::String error_text(const ReadItem& read, const Result& result) {
  if (result) return "ok";
  return result.error().message() + " @ " + read.where(result.error());
}

// The same for reading the `attr` attributes of the item `source` as kind K.
template <class K>
lang::String read_error(lang::Str source, lang::Str attr) {
  const ReadItem read = read_item(source);
  return error_text(read, K::parse_attrs(read.attrs(), name(attr)));
}

}  // namespace quenzel::utils::attr::testing
