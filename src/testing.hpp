// Unit-test fixture for the derives: runs one derive by trait name through
// its entry function (the one the bridge calls) on Rust source text, and
// tells what came out: generated tokens, one compile error, or a panic.
//
//   auto out = testing::derive("Constructor", "struct A(i32);");
//   EXPECT_TRUE(testing::generates(out, "impl A { ... }"));
//   EXPECT_TRUE(testing::fails_with(out, "message", "1:8"));        // start = end
//   EXPECT_TRUE(testing::fails_with(out, "message", "1:8", "1:12"));
//   EXPECT_TRUE(testing::panics_with(out, "message"));
//   EXPECT_EQ(out.position_of("x"), "1:12");  // an output token keeps its input span
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "lang/lexer.hpp"
#include "lang/panic.hpp"
#include "lang/syntax/lit.hpp"
#include "lang/tokens.hpp"
#include "src/lib.hpp"

namespace quenzel::testing {

struct Outcome {
  enum class Kind { Tokens, Error, Panic };
  Kind kind = Kind::Tokens;
  lang::TokenStream tokens;  // everything the entry gave back
  std::string message;       // of the compile error or the panic
  lang::Span start, end;     // of the compile error
  bool well_formed = true;   // the compile error has the exact shape, spacing and spans
  lang::SpanTable spans;     // of the lexed input

  // "LINE:COL" where a span starts, or "call-site".
  std::string position(lang::Span span) const { return spans.position(span); }
  std::string start_pos() const { return position(start); }
  std::string end_pos() const { return position(end); }

  // The n-th output token (groups included, depth first) whose text is
  // `text`: an identifier, a literal as written, one punctuation character,
  // or "(", "[", "{" for a group. Null when there is none.
  const lang::TokenTree* find(std::string_view text, std::size_t nth = 0) const {
    return find_in(tokens, text, nth);
  }
  // Where that token's span starts: "LINE:COL", "call-site", or "missing".
  std::string position_of(std::string_view text, std::size_t nth = 0) const {
    const lang::TokenTree* t = find(text, nth);
    return t ? position(t->span()) : "missing";
  }

 private:
  static bool matches(const lang::TokenTree& t, std::string_view text) {
    if (const lang::Ident* i = t.ident()) return i->text() == text;
    if (const lang::Literal* l = t.literal()) return l->text() == text;
    if (const lang::Punct* p = t.punct()) return text.size() == 1 && p->ch() == text[0];
    static constexpr std::string_view open[] = {"(", "{", "[", ""};
    return !text.empty() && open[static_cast<int>(t.group()->delimiter())] == text;
  }
  static const lang::TokenTree* find_in(const lang::TokenStream& s, std::string_view text,
                                        std::size_t& nth) {
    for (const lang::TokenTree& t : s) {
      if (matches(t, text) && nth-- == 0) return &t;
      if (const lang::Group* g = t.group())
        if (const lang::TokenTree* inner = find_in(g->stream(), text, nth)) return inner;
    }
    return nullptr;
  }
};

// Lexes `source` (std::invalid_argument on a lex error, with its position).
inline lang::LexResult lex_source(std::string_view source) {
  lang::LexResult lexed = lang::lex(source);
  if (lexed.error)
    throw std::invalid_argument("test source does not lex: " + lexed.error->message + " at " +
                                std::to_string(lexed.error->line) + ":" +
                                std::to_string(lexed.error->column));
  return lexed;
}

namespace detail {

// Reads `::core::compile_error! { "..." }` back into `out`; false when the
// tokens are something else.
inline bool read_compile_error(Outcome& out) {
  const lang::TokenStream& t = out.tokens;
  if (t.size() != 8 || !t[0].is_punct(':') || !t[1].is_punct(':') || !t[2].is_ident("core") ||
      !t[3].is_punct(':') || !t[4].is_punct(':') || !t[5].is_ident("compile_error") ||
      !t[6].is_punct('!') || !t[7].group() || t[7].group()->delimiter() != lang::Delimiter::Brace)
    return false;
  const lang::TokenStream& inner = t[7].group()->stream();
  if (inner.size() != 1 || !inner[0].literal()) return false;
  auto value = lang::unescape_string_literal(inner[0].literal()->text());
  if (!value) return false;
  out.kind = Outcome::Kind::Error;
  out.message = *value;
  out.start = t[0].span();
  out.end = t[7].span();
  const lang::Group& g = *t[7].group();
  out.well_formed = t[0].punct()->is_joint() && !t[1].punct()->is_joint() &&
                    t[3].punct()->is_joint() && !t[4].punct()->is_joint() &&
                    !t[6].punct()->is_joint() && g.span_open() == out.end &&
                    g.span_close() == out.end && inner[0].span() == out.end;
  for (int i = 1; i < 7; ++i) out.well_formed = out.well_formed && t[i].span() == out.start;
  return true;
}

inline std::string describe(const Outcome& out) {
  switch (out.kind) {
    case Outcome::Kind::Tokens: return "tokens: " + lang::to_string(out.tokens);
    case Outcome::Kind::Error:
      return "compile error \"" + out.message + "\" at " + out.start_pos() + " to " + out.end_pos() +
             (out.well_formed ? "" : " (malformed: " + lang::to_string(out.tokens) + ")");
    case Outcome::Kind::Panic: return "panic \"" + out.message + "\"";
  }
  return {};
}

}  // namespace detail

// Runs the derive named `trait_name` on `source`.
inline Outcome derive(std::string_view trait_name, std::string_view source) {
  const Registration* row = find_registration(trait_name);
  if (!row) throw std::invalid_argument("no derive named " + std::string(trait_name));
  lang::LexResult lexed = lex_source(source);
  Outcome out;
  out.spans = std::move(lexed.spans);
  try {
    out.tokens = row->entry(lexed.tokens);
  } catch (const lang::Panic& p) {
    out.kind = Outcome::Kind::Panic;
    out.message = p.message();
    return out;
  }
  detail::read_compile_error(out);
  return out;
}

// The derive generated exactly the tokens of `expected` (Rust source text).
inline ::testing::AssertionResult generates(const Outcome& out, std::string_view expected) {
  if (out.kind != Outcome::Kind::Tokens)
    return ::testing::AssertionFailure() << "expected tokens, got " << detail::describe(out);
  lang::TokenStream want = lex_source(expected).tokens;
  if (lang::same_tokens(out.tokens, want)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "generated tokens differ\n  got:      "
                                       << lang::to_string(out.tokens)
                                       << "\n  expected: " << lang::to_string(want);
}

// The derive answered with one well-formed compile error with this message,
// starting at `start` and ending at `end` ("LINE:COL"; empty: same as start).
inline ::testing::AssertionResult fails_with(const Outcome& out, std::string_view message,
                                             std::string_view start, std::string_view end = {}) {
  if (end.empty()) end = start;
  if (out.kind == Outcome::Kind::Error && out.well_formed && out.message == message &&
      out.start_pos() == start && out.end_pos() == end)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected compile error \"" << message << "\" at " << start
                                       << " to " << end << ", got " << detail::describe(out);
}

// The call ended in a panic with this message.
inline ::testing::AssertionResult panics_with(const Outcome& out, std::string_view message) {
  if (out.kind == Outcome::Kind::Panic && out.message == message) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected panic \"" << message << "\", got "
                                       << detail::describe(out);
}

}  // namespace quenzel::testing
