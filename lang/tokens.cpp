#include "lang/tokens.hpp"

#include <cstddef>
#include <cstdio>
#include <new>

#include "lang/unicode.hpp"

namespace quenzel::lang {

void detail::SmallText::assign(Str text) {
  size_ = static_cast<std::uint32_t>(text.size());
  if (!is_long()) {
    copy_short(buf_, text.data(), text.size());
    return;
  }
  auto* p = static_cast<LongText*>(::operator new(offsetof(LongText, text) + text.size()));
  p->refs = 1;
  __builtin_memcpy(p->text, text.data(), text.size());
  __builtin_memcpy(buf_, &p, sizeof p);
}

void detail::release_long_text(LongText* text) noexcept {
  if (--text->refs == 0) ::operator delete(text);
}
Literal::Literal(const Literal&) = default;
Literal::Literal(Literal&&) noexcept = default;
Literal& Literal::operator=(const Literal&) = default;
Literal& Literal::operator=(Literal&&) noexcept = default;
void Ident::to_tokens(TokenStream& out) const { out.push(*this); }
void Punct::to_tokens(TokenStream& out) const { out.push(*this); }
// Made in their place, not built as a tree first and then moved in.
void Literal::to_tokens(TokenStream& out) const { out.trees().emplace_back(*this); }
void Group::to_tokens(TokenStream& out) const { out.trees().emplace_back(*this); }

void TokenTree::to_tokens(TokenStream& out) const { out.push(*this); }

TokenStream::TokenStream(std::initializer_list<TokenTree> trees) : trees_(trees) {}

void TokenStream::push(const TokenTree& tree) { trees_.push_back(tree); }

void TokenStream::append(const TokenStream& other) { append(other.trees_.data(), other.trees_.size()); }

void TokenStream::append(const TokenTree* trees, std::size_t n) {
  trees_.reserve_for(n);
  for (std::size_t i = 0; i < n; ++i) trees_.push_back(trees[i]);
}

void TokenStream::append(TokenStream&& other) {
  if (trees_.empty()) {
    trees_ = std::move(other.trees_);
    return;
  }
  trees_.reserve(trees_.size() + other.trees_.size());
  for (TokenTree& tree : other.trees_) trees_.push_back(std::move(tree));
}

namespace {

// Rust's Debug escaping of text; `single_quote` also escapes `'`, as the
// per-character form does.
String quoted_debug(Str value, bool single_quote) {
  String text;
  text.reserve(value.size() + 2);
  text.push_back('"');
  auto escape_code = [&text](char32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
    text += buf;
  };
  for (std::size_t i = 0; i < value.size();) {
    const auto b = static_cast<unsigned char>(value[i]);
    if (b >= 0x80) {
      const std::size_t start = i;
      const char32_t c = unicode::decode_utf8(value, i);
      if (unicode::is_grapheme_extend(c) || !unicode::is_printable(c)) {
        escape_code(c);
      } else if (c == 0xFFFD && value.substr(start, 3) != "\xEF\xBF\xBD") {
        unicode::append_utf8(text, c);  // not UTF-8: keep the literal valid
      } else {
        text.append(value.substr(start, i - start));
      }
      continue;
    }
    ++i;
    switch (b) {
      case '"': text += "\\\""; break;
      case '\\': text += "\\\\"; break;
      case '\n': text += "\\n"; break;
      case '\r': text += "\\r"; break;
      case '\t': text += "\\t"; break;
      case '\0': text += "\\0"; break;
      case '\'':
        if (single_quote) text.push_back('\\');
        text.push_back('\'');
        break;
      default:
        if (unicode::is_printable(b)) {
          text.push_back(static_cast<char>(b));
        } else {
          escape_code(b);
        }
    }
  }
  text.push_back('"');
  return text;
}

}  // namespace

Literal Literal::string(Str value, Span span) { return Literal(quoted_debug(value, false), span); }

Literal Literal::doc_string(Str text, Span span) { return Literal(quoted_debug(text, true), span); }

Literal Literal::unsuffixed(std::uint64_t value, Span span) {
  char digits[20];  // no String to build and free
  return Literal(write_decimal(value, digits), span);
}

namespace {

static_assert(sizeof(detail::SharedTokens) <= sizeof(TokenTree) && alignof(detail::SharedTokens) <= alignof(TokenTree));

// The contents of every empty group made without storage: permanent, so
// making one allocates nothing.
constinit detail::SharedTokens empty_tokens{TokenStream(), detail::SharedTokens::kPermanent, false};

// A group's contents go into the last free place of the stream's storage
// when there is one (generated streams reserve it), so that a group is one
// block, allocated and freed once; otherwise into a block of their own.
detail::SharedTokens* new_shared(TokenStream&& stream) {
  Vec<TokenTree>& trees = stream.trees();
  if (void* room = trees.take_tail_room(1))
    return ::new (room) detail::SharedTokens{std::move(stream), 1, true};
  if (trees.capacity() == 0) return &empty_tokens;
  return ::new (::operator new(sizeof(detail::SharedTokens))) detail::SharedTokens{std::move(stream), 1, false};
}

void retain(detail::SharedTokens* shared) {
  if (shared && shared->refs != detail::SharedTokens::kPermanent) ++shared->refs;
}

void release(detail::SharedTokens* shared) {
  if (!shared || shared->refs == detail::SharedTokens::kPermanent || --shared->refs != 0) return;
  if (shared->in_stream) {
    // Freeing the stream's storage frees this block too, as the last step.
    shared->stream.~TokenStream();
    return;
  }
  shared->~SharedTokens();
  ::operator delete(static_cast<void*>(shared));
}

}  // namespace

// Even an empty group gets a block, because stream() dereferences the pointer without a check.
// Only a moved-from group has none, so its stream must not be read.
Group::Group() : shared_(new_shared(TokenStream())) {}

Group::Group(Delimiter delimiter, TokenStream&& stream, Span span)
    : delimiter_(delimiter), shared_(new_shared(std::move(stream))), span_(span), open_(span), close_(span) {}

Group::Group(Delimiter delimiter, const TokenStream& stream, Span span)
    : Group(delimiter, TokenStream(stream), span) {}

Group::Group(Delimiter delimiter, TokenStream stream, Span span, Span open, Span close)
    : delimiter_(delimiter),
      shared_(new_shared(std::move(stream))),
      span_(span),
      open_(open),
      close_(close) {}

void Group::set_permanent(bool permanent) const {
  if (shared_ == &empty_tokens) return;
  shared_->refs = permanent ? detail::SharedTokens::kPermanent : 1;
  for (const TokenTree& tree : shared_->stream)
    if (const Group* g = tree.group()) g->set_permanent(permanent);
}

Group::Group(const Group& other)
    : delimiter_(other.delimiter_), shared_(other.shared_), span_(other.span_), open_(other.open_), close_(other.close_) {
  retain(shared_);
}
Group::Group(Group&& other) noexcept
    : delimiter_(other.delimiter_), shared_(other.shared_), span_(other.span_), open_(other.open_), close_(other.close_) {
  // Both groups would otherwise drop the one reference they hold between them.
  other.shared_ = nullptr;
}
Group& Group::operator=(const Group& other) {
  // Retaining first keeps the contents alive when both sides share the block, including
  // self-assignment: a count of 1 goes to 2 and back, never to 0.
  retain(other.shared_);
  release(shared_);
  delimiter_ = other.delimiter_;
  shared_ = other.shared_;
  span_ = other.span_;
  open_ = other.open_;
  close_ = other.close_;
  return *this;
}
Group& Group::operator=(Group&& other) noexcept {
  // Moving a group onto itself would otherwise release the contents it is about to keep.
  if (this != &other) {
    release(shared_);
    delimiter_ = other.delimiter_;
    shared_ = other.shared_;
    other.shared_ = nullptr;
    span_ = other.span_;
    open_ = other.open_;
    close_ = other.close_;
  }
  return *this;
}
Group::~Group() { release(shared_); }

TokenStream::TokenStream(const TokenStream&) = default;
TokenStream::TokenStream(TokenStream&&) noexcept = default;
TokenStream& TokenStream::operator=(const TokenStream& other) {
  if (this != &other) {
    TokenStream copy(other);
    *this = std::move(copy);
  }
  return *this;
}
TokenStream& TokenStream::operator=(TokenStream&&) noexcept = default;

// The trees are ended here by kind, not through the variant's table of
// destructors: most need nothing, a text only a look at its length, and a
// group only its count dropped.
TokenStream::~TokenStream() {
  for (TokenTree& tree : trees_) {
    TokenTree::Variant& v = tree.variant();
    // Punctuation, the most common, is told first.
    static_assert(detail::trivially_destructible<Punct>);
    if (v.index() == TokenTree::Variant::index_of<Punct>) [[likely]]
      continue;
    switch (v.index()) {
      case TokenTree::Variant::index_of<Group>: {
        // A permanent group's contents (the templates' constant groups) need
        // nothing: told here, without a call.
        detail::SharedTokens* shared = v.get_if<Group>()->shared_;
        if (shared && shared->refs != detail::SharedTokens::kPermanent) release(shared);
        break;
      }
      case TokenTree::Variant::index_of<Ident>:
        v.get_if<Ident>()->~Ident();
        break;
      case TokenTree::Variant::index_of<Literal>:
        v.get_if<Literal>()->~Literal();
        break;
      default:
        break;
    }
  }
  trees_.forget_elements();
}

Span TokenTree::span() const {
  return v_.visit([](const auto& t) { return t.span(); });
}

void TokenTree::set_span(Span s) {
  // For a group this changes the group's own span and both delimiters, not the tokens inside,
  // which other copies may share.
  v_.visit([s](auto& t) { t.set_span(s); });
}

namespace {

// One printed unit: an identifier, a literal, an operator made of joint
// punctuation, or a delimiter.
struct Atom {
  enum Kind { Word, Op, Open, Close } kind;
  String text;
  Delimiter delim = Delimiter::None;
  bool glued = false;  // a joint punctuation run that ends before a non-punct (`'a`)
  bool lifetime = false;  // the name of a lifetime: `a` of `'a`
  bool prefix = false;    // `?` of `?Sized`, `-` of `-1`: a unary operator, not the `?` or `-` after an operand
};

// Cuts a run of joint punctuation into operators. `<` and `>` stay single,
// so nested generics read `Vec<Vec<T>>` rather than as a shift.
void split_operators(Str run, bool glued, Vec<Atom>& atoms) {
  static constexpr Str ops[] = {"<<=", ">>=", "...", "..=", "::", "->", "=>", "<=", ">=", "==",
                                             "!=", "&&", "||", "..", "+=", "-=", "*=", "/=", "%=", "^=",
                                             "&=", "|="};
  while (!run.empty()) {
    std::size_t len = 1;
    for (Str op : ops) {
      if (run.substr(0, op.size()) == op) {
        len = op.size();
        break;
      }
    }
    // Inside the run every operator is glued to the next one, as written.
    atoms.push_back({Atom::Op, String(run.substr(0, len)), Delimiter::None, len < run.size() || glued});
    run.remove_prefix(len);
  }
}

void flatten(const TokenStream& stream, Vec<Atom>& atoms) {
  const auto& trees = stream.trees();
  for (std::size_t i = 0; i < trees.size(); ++i) {
    const TokenTree& t = trees[i];
    if (const Group* g = t.group()) {
      if (g->delimiter() == Delimiter::None) {
        flatten(g->stream(), atoms);
        continue;
      }
      static constexpr const char* open[] = {"(", "{", "[", ""};
      static constexpr const char* close[] = {")", "}", "]", ""};
      auto d = static_cast<int>(g->delimiter());
      atoms.push_back({Atom::Open, open[d], g->delimiter()});
      flatten(g->stream(), atoms);
      atoms.push_back({Atom::Close, close[d], g->delimiter()});
    } else if (const Punct* p = t.punct()) {
      String run;
      run.push_back(p->ch());
      bool glued = false;
      while (trees[i].punct()->is_joint()) {
        if (i + 1 < trees.size() && trees[i + 1].is_punct()) {
          run.push_back(trees[++i].punct()->ch());
        } else {
          glued = i + 1 < trees.size();
          break;
        }
      }
      split_operators(run, glued, atoms);
    } else if (const Ident* id = t.ident()) {
      bool lifetime = !atoms.empty() && atoms.back().kind == Atom::Op && atoms.back().text == "'";
      atoms.push_back({Atom::Word, String(id->text()), Delimiter::None, false, lifetime});
    } else {
      atoms.push_back({Atom::Word, String(t.literal()->text())});
    }
  }
}

bool is_op(const Atom& a, Str text) { return a.kind == Atom::Op && a.text == text; }

bool needs_space(const Atom& prev, const Atom& next) {
  if (prev.glued || prev.prefix) return false;
  if (prev.kind == Atom::Open) return prev.delim == Delimiter::Brace && next.kind != Atom::Close;
  if (next.kind == Atom::Close) return next.delim == Delimiter::Brace && prev.kind != Atom::Open;
  if (next.kind == Atom::Op) {
    const String& n = next.text;
    if (n == "," || n == ";" || n == ":" || n == "." || (n == "?" && !next.prefix)) return false;
    // A leading `::` keeps its space after separators: `x: ::std`, `A, ::B`.
    if (n == "::") return prev.kind == Atom::Op && (prev.text == ":" || prev.text == "," || prev.text == "=");
    if (n == ">" || n == ">>") return false;
    if (n == "<" || n == "!") return !(prev.kind == Atom::Word || prev.kind == Atom::Close || is_op(prev, ">") ||
                                       is_op(prev, "::") || is_op(prev, "&"));
  }
  if (is_op(prev, "!") && next.kind == Atom::Open && next.delim == Delimiter::Brace) return true;  // `m! { .. }`
  if (prev.kind == Atom::Op) {
    const String& p = prev.text;
    if (p == "::" || p == "." || p == "<" || p == "&" || p == "&&" || p == "*" || p == "#" || p == "'" ||
        p == "$" || p == "!")
      return false;
  }
  if (next.kind == Atom::Open && next.delim != Delimiter::Brace) {
    static constexpr Str spaced[] = {"mut", "dyn", "impl", "as", "in", "const", "where", "ref"};
    if (prev.kind == Atom::Close || is_op(prev, ">")) return false;  // `f()()`, `S<T>(T)`, `f::<T>()`
    if (prev.lifetime) return true;  // `&'a [u8]`, `&'a (A, B)`
    if (prev.kind == Atom::Word) {
      for (Str word : spaced)
        if (prev.text == word) return true;
      return false;
    }
  }
  return true;
}

}  // namespace

String to_string(const TokenStream& stream) {
  Vec<Atom> atoms;
  flatten(stream, atoms);
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    Atom& a = atoms[i];
    if (is_op(a, "?") || is_op(a, "-"))
      a.prefix = i == 0 || atoms[i - 1].kind == Atom::Open || atoms[i - 1].kind == Atom::Op;
  }
  String out;
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    if (i > 0 && needs_space(atoms[i - 1], atoms[i])) out.push_back(' ');
    out += atoms[i].text;
  }
  return out;
}

String to_string(const TokenTree& tree) {
  TokenStream s;
  s.push(tree);
  return to_string(s);
}

bool same_tokens(const TokenStream& a, const TokenStream& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const TokenTree& x = a[i];
    const TokenTree& y = b[i];
    // Equal indexes mean both trees are of one kind, so the accessors on `y` below cannot return
    // null.
    if (x.variant().index() != y.variant().index()) return false;
    if (const Group* g = x.group()) {
      if (g->delimiter() != y.group()->delimiter() || !same_tokens(g->stream(), y.group()->stream()))
        return false;
    } else if (const Ident* id = x.ident()) {
      if (id->text() != y.ident()->text()) return false;
    } else if (const Punct* p = x.punct()) {
      // Spacing counts: a joint `>` followed by `>` differs from two separate ones, though both
      // print alike.
      if (p->ch() != y.punct()->ch() || p->spacing() != y.punct()->spacing()) return false;
    } else if (x.literal()->text() != y.literal()->text()) {
      return false;
    }
  }
  return true;
}

// Occupies index 0, so the first id that add() returns is 1.
SpanTable::SpanTable() { entries_.push_back({}); }

std::uint32_t SpanTable::add(SpanInfo info) {
  entries_.push_back(info);
  return static_cast<std::uint32_t>(entries_.size() - 1);
}

// An unknown id throws here, whereas position() and describe() answer "call-site".
const SpanInfo& SpanTable::at(std::uint32_t id) const { return entries_.at(id); }

String SpanTable::position(Span span) const {
  if (span.is_call_site() || span.lo >= entries_.size()) return "call-site";
  const SpanInfo& s = entries_[span.lo];
  return to_decimal(s.line) + ":" + to_decimal(s.column);
}

String SpanTable::describe(Span span) const {
  if (span.is_call_site() || span.lo >= entries_.size() || span.hi >= entries_.size()) return "call-site";
  const SpanInfo& e = entries_[span.hi];
  return position(span) + "-" + to_decimal(e.end_line) + ":" + to_decimal(e.end_column);
}

}  // namespace quenzel::lang
