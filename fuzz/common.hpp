// Shared by the fuzz targets: checks on what the core hands back, and the
// invisible groups that only the compiler makes (the lexer never does).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "lang/lexer.hpp"
#include "lang/tokens.hpp"

namespace quenzel::fuzz {

[[noreturn]] inline void fail(const std::string& what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
  std::abort();
}

// `($ ...)` stands for an invisible group of `...`, as macro_rules passes a
// `$t:ty`, so that the fuzzer can place such groups anywhere.
inline lang::TokenStream with_invisible_groups(const lang::TokenStream& in) {
  lang::TokenStream out;
  out.reserve(in.size());
  for (const lang::TokenTree& t : in) {
    const lang::Group* g = t.group();
    if (!g) {
      out.push(t);
      continue;
    }
    const lang::TokenStream& inner = g->stream();
    if (g->delimiter() == lang::Delimiter::Parenthesis && !inner.empty() && inner[0].is_punct('$')) {
      lang::TokenStream rest;
      for (std::size_t i = 1; i < inner.size(); ++i) rest.push(inner[i]);
      out.push(lang::Group(lang::Delimiter::None, with_invisible_groups(rest), g->span(),
                           g->span_open(), g->span_close()));
    } else {
      out.push(lang::Group(g->delimiter(), with_invisible_groups(inner), g->span(), g->span_open(),
                           g->span_close()));
    }
  }
  return out;
}

// The stream with every invisible group replaced by its contents.
inline lang::TokenStream without_invisible_groups(const lang::TokenStream& in) {
  lang::TokenStream out;
  for (const lang::TokenTree& t : in) {
    const lang::Group* g = t.group();
    if (!g) {
      out.push(t);
    } else if (g->delimiter() == lang::Delimiter::None) {
      out.append(without_invisible_groups(g->stream()));
    } else {
      out.push(lang::Group(g->delimiter(), without_invisible_groups(g->stream()), g->span(),
                           g->span_open(), g->span_close()));
    }
  }
  return out;
}

inline bool span_known(lang::Span s, std::size_t table_size) { return s.lo < table_size && s.hi < table_size; }

// Every span of the stream is the call site or an id of the input's table.
inline bool spans_known(const lang::TokenStream& ts, std::size_t table_size) {
  for (const lang::TokenTree& t : ts) {
    if (!span_known(t.span(), table_size)) return false;
    if (const lang::Group* g = t.group()) {
      if (!span_known(g->span_open(), table_size) || !span_known(g->span_close(), table_size) ||
          !spans_known(g->stream(), table_size))
        return false;
    }
  }
  return true;
}

// Every token is one the compiler can build from its text, as the bridge
// does: `Ident::new` and `Ident::new_raw` panic on anything but an
// identifier, `Literal::from_str` fails on anything but one literal (a
// negative number included). Empty when all are; else the first bad one.
inline std::string malformed_token(const lang::TokenStream& ts) {
  for (const lang::TokenTree& t : ts) {
    if (const lang::Group* g = t.group()) {
      std::string inner = malformed_token(g->stream());
      if (!inner.empty()) return inner;
    } else if (const lang::Ident* id = t.ident()) {
      lang::LexResult r = lang::lex(id->text());
      if (r.error || r.tokens.size() != 1 || !r.tokens[0].is_ident(id->text()))
        return "identifier `" + std::string(id->text()) + "`";
    } else if (const lang::Literal* lit = t.literal()) {
      lang::LexResult r = lang::lex(lit->text());
      const std::size_t n = r.tokens.size();
      const bool one = !r.error && n >= 1 && n <= 2 && r.tokens[n - 1].literal() &&
                       (n == 1 || r.tokens[0].is_punct('-'));
      if (!one) return "literal `" + std::string(lit->text()) + "`";
    } else if (std::string_view("=<>!~+-*/%^&|@.,;:#$?'").find(t.punct()->ch()) == std::string_view::npos) {
      return std::string("punctuation `") + t.punct()->ch() + "`";
    }
  }
  return {};
}

// Same tokens, spacing, delimiters and spans.
inline bool identical(const lang::TokenStream& a, const lang::TokenStream& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const lang::TokenTree& x = a[i];
    const lang::TokenTree& y = b[i];
    if (x.variant().index() != y.variant().index() || x.span() != y.span()) return false;
    if (const lang::Group* g = x.group()) {
      const lang::Group* h = y.group();
      if (g->delimiter() != h->delimiter() || g->span_open() != h->span_open() ||
          g->span_close() != h->span_close() || !identical(g->stream(), h->stream()))
        return false;
    } else if (const lang::Punct* p = x.punct()) {
      if (p->ch() != y.punct()->ch() || p->spacing() != y.punct()->spacing()) return false;
    } else if (const lang::Ident* id = x.ident()) {
      if (id->text() != y.ident()->text()) return false;
    } else if (x.literal()->text() != y.literal()->text()) {
      return false;
    }
  }
  return true;
}

}  // namespace quenzel::fuzz
