// Helpers for the syntax tests: lex source text, parse it, compare what a
// node prints with what it was read from.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "lang/lexer.hpp"
#include "lang/syntax/syntax.hpp"

namespace quenzel::lang::testing {

// EXPECT_FALSE doesn't stop the test, so after a lexing error the caller still receives the result
// and carries on with it.
inline LexResult lexed(std::string_view source) {
  LexResult r = lex(source);
  EXPECT_FALSE(r.error) << "lex error in: " << source;
  return r;
}

// Same tokens, spacing and spans, group delimiters included.
inline bool same_tokens_and_spans(const TokenStream& a, const TokenStream& b, std::string* why) {
  // Lengths are compared first so that the loop can index both streams. `why` must not be null and
  // is written only on a mismatch.
  if (a.size() != b.size()) {
    *why = "length " + std::to_string(a.size()) + " vs " + std::to_string(b.size()) + " at `" +
           to_string(a) + "` / `" + to_string(b) + "`";
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    const TokenTree& x = a[i];
    const TokenTree& y = b[i];
    // Returns false so that each check can record its reason and leave in one statement. The index
    // counts within the current stream, so inside a group it is relative to that group.
    auto fail = [&](const char* what) {
      *why = std::string(what) + " differs at token " + std::to_string(i) + ": `" + to_string(x) +
             "` vs `" + to_string(y) + "`";
      return false;
    };
    // Once the kinds agree, the accessors used on y below return the same alternative as those on
    // x, which is why only x is tested.
    if (x.variant().index() != y.variant().index()) return fail("kind");
    if (x.span() != y.span()) return fail("span");
    if (auto* g = x.group()) {
      const Group* h = y.group();
      if (g->delimiter() != h->delimiter()) return fail("delimiter");
      if (g->span_open() != h->span_open() || g->span_close() != h->span_close())
        return fail("delimiter span");
      if (!same_tokens_and_spans(g->stream(), h->stream(), why)) return false;
    } else if (auto* p = x.punct()) {
      // Spacing counts as well: `::` as a joined pair differs from two separate colons.
      if (p->ch() != y.punct()->ch() || p->spacing() != y.punct()->spacing()) return fail("punct");
    } else if (auto* id = x.ident()) {
      if (id->text() != y.ident()->text()) return fail("ident");
    } else if (x.literal()->text() != y.literal()->text()) {
      return fail("literal");
    }
  }
  return true;
}

// Parses all of `source` as T and checks that it prints back exactly.
template <Parseable T>
::testing::AssertionResult round_trips(std::string_view source) {
  // The lexed result stays alive to the end because its spans turn an error into a position and
  // its tokens are what the printed node is compared with.
  LexResult lx = lex(source);
  if (lx.error) return ::testing::AssertionFailure() << "lex error: " << lx.error->message;
  auto r = parse_complete<T>(lx.tokens);
  if (!r)
    return ::testing::AssertionFailure()
           << "parse error: " << r.error().message() << " at " << lx.spans.describe(r.error().start());
  std::string why;
  if (!same_tokens_and_spans(to_token_stream(*r), lx.tokens, &why))
    return ::testing::AssertionFailure() << "printed back differently: " << why;
  return ::testing::AssertionSuccess();
}

// "message @ LINE:COL-LINE:COL" of the error parsing all of `source` as T
// (the end span too when it differs from the start), or "ok".
template <class F>
std::string error_of_with(std::string_view source, F&& parser) {
  // Everything comes back as one string, so a test can compare message and position together.
  // Lexing errors carry their message only.
  LexResult lx = lex(source);
  if (lx.error) return "lex error: " + lx.error->message;
  auto r = parse_with(lx.tokens, parser);
  if (r) return "ok";
  const SyntaxError& e = r.error();
  std::string out = e.message() + " @ " + lx.spans.describe(e.start());
  if (e.end() != e.start()) out += " .. " + lx.spans.describe(e.end());
  return out;
}

template <Parseable T>
std::string error_of(std::string_view source) {
  return error_of_with(source, [](ParseInput& in) { return T::parse(in); });
}

template <Parseable T>
T parsed(std::string_view source) {
  LexResult lx = lex(source);
  auto r = parse_complete<T>(lx.tokens);
  if (!r) ADD_FAILURE() << "parse error in `" << source << "`: " << r.error().message();
  // ADD_FAILURE only records the failure and would let control reach the dereference below with no
  // value there, so the panic has to come first.
  if (!r) panic("test input does not parse");
  return std::move(*r);
}

// A TokenStream argument picks this overload, since a non-template function wins over an equally
// good template.
inline std::string text_of(const TokenStream& tokens) { return to_string(tokens); }
template <ToTokens T>
std::string text_of(const T& node) {
  return to_string(to_token_stream(node));
}

}  // namespace quenzel::lang::testing
