#include "lang/quote.hpp"

#include <string>

#include "lang/lexer.hpp"
#include "lang/panic.hpp"
#include "lang/unicode.hpp"

namespace quenzel::lang {
namespace {

// The arguments in scope: inside a repetition, each list argument used
// there stands for its current element.
using Bindings = std::vector<TemplateArg>;

[[noreturn]] void template_error(const std::string& message) { panic("token template: " + message); }

const TemplateValue& lookup(const Bindings& bindings, std::string_view name) {
  for (const TemplateArg& a : bindings) {
    if (a.name == name) return a.value;
  }
  template_error("no argument for `#" + std::string(name) + "`");
}

// A repetition `#( ... ) sep? *` starting at the `#` at `i`: its body and
// separator, and how many trees it takes.
struct Repetition {
  const Group* body;
  std::optional<char> separator;
  std::size_t length;
};

std::optional<Repetition> repetition_at(const std::vector<TokenTree>& trees, std::size_t i) {
  const Group* g = i + 1 < trees.size() ? trees[i + 1].group() : nullptr;
  if (!g || g->delimiter() != Delimiter::Parenthesis) return std::nullopt;
  if (i + 2 < trees.size() && trees[i + 2].is_punct('*')) return Repetition{g, std::nullopt, 3};
  if (i + 3 < trees.size() && trees[i + 2].is_punct() && trees[i + 3].is_punct('*'))
    return Repetition{g, trees[i + 2].punct()->ch(), 4};
  template_error("`#(...)` must be followed by `*` or by a separator and `*`");
}

bool starts_interpolation(const std::vector<TokenTree>& trees, std::size_t i) {
  if (i + 1 >= trees.size() || !trees[i].is_punct('#')) return false;
  const TokenTree& next = trees[i + 1];
  return next.is_ident() || (next.group() && next.group()->delimiter() == Delimiter::Parenthesis);
}

// Names of the list arguments interpolated anywhere in `stream`, once each.
void lists_used(const TokenStream& stream, const Bindings& bindings, std::vector<std::string_view>& names) {
  const auto& trees = stream.trees();
  for (std::size_t i = 0; i < trees.size(); ++i) {
    if (const Group* g = trees[i].group()) {
      lists_used(g->stream(), bindings, names);
    } else if (starts_interpolation(trees, i) && trees[i + 1].is_ident()) {
      const std::string& name = trees[i + 1].ident()->text();
      if (!lookup(bindings, name).is_list()) continue;
      bool seen = false;
      for (std::string_view n : names) seen = seen || n == name;
      if (!seen) names.push_back(name);
    }
  }
}

void expand(const TokenStream& tmpl, const Bindings& bindings, TokenStream& out);

void expand_repetition(const Repetition& rep, const Bindings& bindings, TokenStream& out) {
  std::vector<std::string_view> names;
  lists_used(rep.body->stream(), bindings, names);
  if (names.empty()) template_error("`#(...)` repeats no list argument");
  const std::size_t count = lookup(bindings, names[0]).size();
  for (std::string_view name : names) {
    const std::size_t n = lookup(bindings, name).size();
    if (n != count) {
      template_error("lists of different lengths in one repetition: `" + std::string(names[0]) + "` has " +
                     std::to_string(count) + ", `" + std::string(name) + "` has " + std::to_string(n));
    }
  }
  Bindings inner = bindings;
  for (std::size_t k = 0; k < count; ++k) {
    if (k > 0 && rep.separator) out.push(Punct(*rep.separator, Spacing::Alone));
    for (TemplateArg& a : inner) {
      for (std::string_view name : names) {
        if (a.name == name) a.value = lookup(bindings, name)[k];
      }
    }
    expand(rep.body->stream(), inner, out);
  }
}

void expand(const TokenStream& tmpl, const Bindings& bindings, TokenStream& out) {
  // No exact reserve here: repetitions call this once per element on the
  // same output, and an exact reserve each time would copy it every time.
  const auto& trees = tmpl.trees();
  for (std::size_t i = 0; i < trees.size(); ++i) {
    const TokenTree& t = trees[i];
    if (starts_interpolation(trees, i)) {
      if (const Ident* name = trees[i + 1].ident()) {
        const TemplateValue& v = lookup(bindings, name->text());
        if (v.is_list()) template_error("list argument `#" + name->text() + "` outside a repetition");
        v.append_to(out);
        ++i;
      } else {
        const Repetition rep = *repetition_at(trees, i);
        expand_repetition(rep, bindings, out);
        i += rep.length - 1;
      }
    } else if (const Group* g = t.group()) {
      TokenStream inner;
      expand(g->stream(), bindings, inner);
      out.push(Group(g->delimiter(), std::move(inner)));
    } else if (const Punct* p = t.punct(); p && p->is_joint() && starts_interpolation(trees, i + 1)) {
      // Joint only to the `#` of the template: it must not glue to what
      // takes the `#`'s place.
      out.push(Punct(p->ch(), Spacing::Alone));
    } else {
      out.push(t);
    }
  }
}

bool is_identifier(std::string_view text) {
  if (text.empty()) return false;
  std::size_t pos = 0;
  const char32_t first = unicode::decode_utf8(text, pos);
  if (first != '_' && !unicode::is_xid_start(first)) return false;
  while (pos < text.size()) {
    if (!unicode::is_xid_continue(unicode::decode_utf8(text, pos))) return false;
  }
  return true;
}

}  // namespace

void TemplateValue::append_text(std::string_view text, TokenStream& out) { out.push(Literal::string(text)); }

TokenTemplate::TokenTemplate(std::string_view text) : tokens_(lex_call_site(text)) {}

TokenStream TokenTemplate::expand(std::initializer_list<TemplateArg> args) const {
  TokenStream out;
  expand_into(out, args);
  return out;
}

void TokenTemplate::expand_into(TokenStream& out, std::initializer_list<TemplateArg> args) const {
  const Bindings bindings(args);
  lang::expand(tokens_, bindings, out);
}

TokenStream quote(std::string_view text, std::initializer_list<TemplateArg> args) {
  return TokenTemplate(text).expand(args);
}

Ident format_identifier(std::string_view text, Span span) {
  const bool raw = text.size() > 2 && text.substr(0, 2) == "r#";
  const std::string_view name = raw ? text.substr(2) : text;
  bool ok = is_identifier(name);
  if (raw && (name == "_" || name == "crate" || name == "self" || name == "super" || name == "Self")) ok = false;
  if (!ok) panic("`" + std::string(text) + "` is not a valid identifier");
  return Ident(std::string(text), span);
}

}  // namespace quenzel::lang
