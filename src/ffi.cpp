#include "src/ffi.hpp"

#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "lang/lexer.hpp"
#include "lang/panic.hpp"
#include "src/lib.hpp"
#include "src/utils/text.hpp"

namespace quenzel::ffi {

namespace {

enum Tag : std::uint8_t {
  kIdent = 0, kPunct = 1, kLiteral = 2, kOpen = 3, kClose = 4,
  kText = 5, kReuse = 6,  // answers only
};

void put_u32(std::string& out, std::uint32_t v) {
  const char bytes[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                         static_cast<char>(v >> 24)};
  out.append(bytes, 4);
}

void put_span(std::string& out, lang::Span span) {
  put_u32(out, span.lo);
  put_u32(out, span.hi);
}

void put_text(std::string& out, std::string_view text) {
  put_u32(out, static_cast<std::uint32_t>(text.size()));
  out += text;
}

class Reader {
 public:
  explicit Reader(std::string_view wire) : wire_(wire) {}

  bool done() const { return pos_ == wire_.size(); }

  std::uint8_t byte() {
    need(1);
    return static_cast<std::uint8_t>(wire_[pos_++]);
  }
  std::uint32_t u32() {
    need(4);
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t{static_cast<std::uint8_t>(wire_[pos_ + i])} << (8 * i);
    pos_ += 4;
    return v;
  }
  lang::Span span() {
    std::uint32_t lo = u32();
    return {lo, u32()};
  }
  std::string text() {
    std::uint32_t len = u32();
    need(len);
    std::string s(wire_.substr(pos_, len));
    pos_ += len;
    if (s.empty()) fail("empty token text");
    return s;
  }

  [[noreturn]] void fail(const std::string& what) const {
    throw std::invalid_argument(utils::concat({"malformed token buffer at byte ", std::to_string(pos_), ": ", what}));
  }

 private:
  void need(std::size_t n) const {
    if (wire_.size() - pos_ < n) fail("truncated record");
  }

  std::string_view wire_;
  std::size_t pos_ = 0;
};

void put_open(std::string& out, const lang::Group& g) {
  out.push_back(static_cast<char>(kOpen));
  out.push_back(static_cast<char>(g.delimiter()));
  put_span(out, g.span());
  put_span(out, g.span_open());
  put_span(out, g.span_close());
}

void put_leaf(std::string& out, const lang::TokenTree& tree) {
  if (const lang::Ident* id = tree.ident()) {
    out.push_back(static_cast<char>(kIdent));
    put_span(out, id->span());
    put_text(out, id->text());
  } else if (const lang::Punct* p = tree.punct()) {
    out.push_back(static_cast<char>(kPunct));
    put_span(out, p->span());
    out.push_back(p->ch());
    out.push_back(p->is_joint() ? 1 : 0);
  } else {
    const lang::Literal* lit = tree.literal();
    out.push_back(static_cast<char>(kLiteral));
    put_span(out, lit->span());
    put_text(out, lit->text());
  }
}

// The input's leaf tokens by span id. Ids come from the bridge, which
// numbers them in order, so none lies beyond four per token.
std::vector<const lang::TokenTree*> leaves_by_id(const lang::TokenStream& input) {
  std::vector<const lang::TokenStream*> todo;
  auto walk = [&](auto&& visit) {
    todo.assign(1, &input);
    while (!todo.empty()) {
      const lang::TokenStream* s = todo.back();
      todo.pop_back();
      for (const lang::TokenTree& t : *s) {
        if (const lang::Group* g = t.group()) todo.push_back(&g->stream());
        visit(t);
      }
    }
  };
  std::size_t trees = 0;
  walk([&](const lang::TokenTree&) { ++trees; });
  std::vector<const lang::TokenTree*> by_id(4 * trees + 2, nullptr);
  walk([&](const lang::TokenTree& t) {
    if (t.is_group()) return;
    const lang::Span span = t.span();
    if (span.lo == span.hi && span.lo != 0 && span.lo < by_id.size()) by_id[span.lo] = &t;
  });
  return by_id;
}

bool same_leaf(const lang::TokenTree& a, const lang::TokenTree& b) {
  if (const lang::Ident* i = a.ident()) return b.ident() && i->text() == b.ident()->text();
  if (const lang::Punct* p = a.punct())
    return b.punct() && p->ch() == b.punct()->ch() && p->spacing() == b.punct()->spacing();
  if (const lang::Literal* l = a.literal()) return b.literal() && l->text() == b.literal()->text();
  return false;
}

// Call-site tokens as text that the compiler lexes back into exactly these
// tokens, with the same spacing. A token is written followed by a space
// unless it is a joint punctuation character, so that only those touch the
// next token; anything text cannot give back (a joint character before a
// non-punctuation token, raw or non-ASCII identifiers, `$crate`, negative or
// unusual literals, invisible groups) stays out of the text.

bool plain_ident(std::string_view text) {
  auto start = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (text.empty() || !start(text[0])) return false;
  for (char c : text)
    if (!start(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

bool punct_char(char c) {
  return c != '\0' && std::string_view("=<>!~+-*/%^&|@.,;:#$?").find(c) != std::string_view::npos;
}

// Two characters that, touching, start a comment or a front matter fence.
bool must_not_touch(char a, char b) { return (a == '/' && (b == '/' || b == '*')) || (a == '-' && b == '-'); }

bool single_literal(const std::string& text) {
  if (text.empty() || text[0] == '-') return false;
  // The common case, a tuple index or count, needs no lexer.
  if (text.find_first_not_of("0123456789") == std::string::npos) return true;
  try {
    lang::TokenStream lexed = lang::lex_call_site(text);
    return lexed.size() == 1 && lexed[0].literal() && lexed[0].literal()->text() == text;
  } catch (const lang::Panic&) {
    return false;
  }
}

// Writes the leaf tokens from `s[i]` that go as one piece of text (a token,
// a lifetime, a chain of joint characters) and returns how many; 0 when
// `s[i]` stays out of the text.
std::size_t write_leaves(const lang::TokenStream& s, std::size_t i, std::string& text) {
  const lang::TokenTree& t = s[i];
  if (t.is_group() || !t.span().is_call_site()) return 0;
  if (const lang::Ident* id = t.ident()) {
    if (!plain_ident(id->text())) return 0;
    text += id->text();
    text += ' ';
    return 1;
  }
  if (const lang::Literal* lit = t.literal()) {
    if (!single_literal(lit->text())) return 0;
    text += lit->text();
    text += ' ';
    return 1;
  }
  const lang::Punct& p = *t.punct();
  if (p.ch() == '\'') {
    // `'a` lexes as the joint `'` and the identifier.
    if (!p.is_joint() || i + 1 == s.size()) return 0;
    const lang::TokenTree& next = s[i + 1];
    if (!next.ident() || !next.span().is_call_site() || !plain_ident(next.ident()->text())) return 0;
    text += '\'';
    text += next.ident()->text();
    text += ' ';
    return 2;
  }
  std::size_t end = i;
  for (;; ++end) {
    const lang::Punct* q = end < s.size() ? s[end].punct() : nullptr;
    if (!q || !s[end].span().is_call_site() || !punct_char(q->ch())) return 0;
    if (!q->is_joint()) break;
    const lang::Punct* next = end + 1 < s.size() ? s[end + 1].punct() : nullptr;
    if (next && must_not_touch(q->ch(), next->ch())) return 0;
  }
  for (std::size_t k = i; k <= end; ++k) text += s[k].punct()->ch();
  text += ' ';
  return end - i + 1;
}

bool call_site_group(const lang::Group& g) {
  return g.delimiter() != lang::Delimiter::None && g.span().is_call_site() &&
         g.span_open().is_call_site() && g.span_close().is_call_site();
}

void write_delimiter(std::string& text, lang::Delimiter d, bool open) {
  static constexpr char kOpens[] = "({[", kCloses[] = ")}]";
  text += (open ? kOpens : kCloses)[static_cast<int>(d)];
  text += ' ';
}

// Writes a whole group as text, or returns false when anything in it must
// stay out (the caller then drops what was written).
bool write_group(const lang::Group& group, std::string& text) {
  if (!call_site_group(group)) return false;
  struct Frame {
    const lang::Group* group;
    std::size_t next;
  };
  std::vector<Frame> stack{{&group, 0}};
  write_delimiter(text, group.delimiter(), true);
  while (!stack.empty()) {
    Frame& top = stack.back();
    const lang::TokenStream& s = top.group->stream();
    if (top.next == s.size()) {
      write_delimiter(text, top.group->delimiter(), false);
      stack.pop_back();
      continue;
    }
    if (const lang::Group* inner = s[top.next].group()) {
      if (!call_site_group(*inner)) return false;
      ++top.next;
      write_delimiter(text, inner->delimiter(), true);
      stack.push_back({inner, 0});  // invalidates `top`
      continue;
    }
    std::size_t n = write_leaves(s, top.next, text);
    if (n == 0) return false;
    top.next += n;
  }
  return true;
}

// A group being read: its delimiter and spans, and the tokens so far.
struct OpenGroup {
  lang::Delimiter delimiter;
  lang::Span span, open, close;
  lang::TokenStream stream;
};

}  // namespace

// Walks with an explicit stack, so deeply nested input cannot overflow the
// call stack.
namespace {

// Appends the plain records of `stream`.
void put_stream(std::string& out, const lang::TokenStream& stream) {
  struct Frame {
    const lang::TokenStream* stream;
    std::size_t next;
  };
  std::vector<Frame> stack{{&stream, 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.stream->size()) {
      stack.pop_back();
      if (!stack.empty()) out.push_back(static_cast<char>(kClose));
      continue;
    }
    const lang::TokenTree& tree = (*top.stream)[top.next++];
    if (const lang::Group* g = tree.group()) {
      put_open(out, *g);
      stack.push_back({&g->stream(), 0});  // invalidates `top`
    } else {
      put_leaf(out, tree);
    }
  }
}

}  // namespace

std::string encode(const lang::TokenStream& stream) {
  std::string out;
  put_stream(out, stream);
  return out;
}

std::string encode_answer(const lang::TokenStream& output, const lang::TokenStream& input,
                          std::size_t shortest_text) {
  const std::vector<const lang::TokenTree*> by_id = leaves_by_id(input);
  std::string out;
  std::string text;                        // the run of call-site tokens since the last record
  std::vector<const lang::TokenTree*> run;  // its trees
  auto flush = [&] {
    if (run.empty()) return;
    if (run.size() < shortest_text) {
      // Too few trees to pay for a text's fixed cost: plain records.
      for (const lang::TokenTree* t : run) {
        if (const lang::Group* g = t->group()) {
          put_open(out, *g);
          put_stream(out, g->stream());
          out.push_back(static_cast<char>(kClose));
        } else {
          put_leaf(out, *t);
        }
      }
    } else {
      out.push_back(static_cast<char>(kText));
      // A leading space keeps a text from starting with `#!`, which the
      // compiler would skip as a shebang line.
      const bool guard = text[0] == '#';
      put_u32(out, static_cast<std::uint32_t>(text.size() + guard));
      if (guard) out.push_back(' ');
      out += text;
    }
    text.clear();
    run.clear();
  };
  struct Frame {
    const lang::TokenStream* stream;
    std::size_t next;
  };
  std::vector<Frame> stack{{&output, 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    const lang::TokenStream& s = *top.stream;
    if (top.next == s.size()) {
      flush();
      stack.pop_back();
      if (!stack.empty()) out.push_back(static_cast<char>(kClose));
      continue;
    }
    const lang::TokenTree& tree = s[top.next];
    if (const lang::Group* g = tree.group()) {
      ++top.next;
      const std::size_t mark = text.size();
      if (write_group(*g, text)) {
        run.push_back(&tree);
        continue;
      }
      text.resize(mark);
      flush();
      put_open(out, *g);
      stack.push_back({&g->stream(), 0});  // invalidates `top`
      continue;
    }
    if (std::size_t n = write_leaves(s, top.next, text)) {
      for (std::size_t k = 0; k < n; ++k) run.push_back(&s[top.next + k]);
      top.next += n;
      continue;
    }
    ++top.next;
    flush();
    const lang::Span span = tree.span();
    if (span.lo == span.hi && span.lo < by_id.size() && by_id[span.lo] && same_leaf(tree, *by_id[span.lo])) {
      out.push_back(static_cast<char>(kReuse));
      put_u32(out, span.lo);
    } else {
      put_leaf(out, tree);
    }
  }
  return out;
}

lang::TokenStream decode(std::string_view wire) {
  Reader in(wire);
  std::vector<OpenGroup> stack;
  lang::TokenStream root;
  auto current = [&]() -> lang::TokenStream& { return stack.empty() ? root : stack.back().stream; };
  while (!in.done()) {
    switch (in.byte()) {
      case kIdent: {
        lang::Span span = in.span();
        current().push(lang::Ident(in.text(), span));
        break;
      }
      case kPunct: {
        lang::Span span = in.span();
        char ch = static_cast<char>(in.byte());
        std::uint8_t spacing = in.byte();
        if (spacing > 1) in.fail("bad spacing");
        current().push(lang::Punct(ch, spacing ? lang::Spacing::Joint : lang::Spacing::Alone, span));
        break;
      }
      case kLiteral: {
        lang::Span span = in.span();
        current().push(lang::Literal(in.text(), span));
        break;
      }
      case kOpen: {
        std::uint8_t d = in.byte();
        if (d > static_cast<std::uint8_t>(lang::Delimiter::None)) in.fail("bad delimiter");
        lang::Span span = in.span();
        lang::Span open = in.span();
        lang::Span close = in.span();
        stack.push_back({static_cast<lang::Delimiter>(d), span, open, close, {}});
        break;
      }
      case kClose: {
        if (stack.empty()) in.fail("unbalanced group close");
        OpenGroup g = std::move(stack.back());
        stack.pop_back();
        current().push(lang::Group(g.delimiter, std::move(g.stream), g.span, g.open, g.close));
        break;
      }
      default:
        in.fail("unknown record kind");
    }
  }
  if (!stack.empty()) in.fail("unclosed group");
  return root;
}

}  // namespace quenzel::ffi

namespace {

// A message that needs no allocation, for when allocating failed.
std::int32_t out_of_memory(QuenzelBuffer* out) noexcept {
  static constexpr char kMessage[] = "quenzel-derive: out of memory";
  *out = {reinterpret_cast<const std::uint8_t*>(kMessage), sizeof kMessage - 1, nullptr};
  return QUENZEL_PANIC;
}

std::int32_t hand_over(std::int32_t status, std::string&& bytes, QuenzelBuffer* out) noexcept {
  auto* owner = new (std::nothrow) std::string(std::move(bytes));
  if (!owner) return out_of_memory(out);
  *out = {reinterpret_cast<const std::uint8_t*>(owner->data()), owner->size(), owner};
  return status;
}

std::string internal_error(const char* what) {
  return std::string("quenzel-derive internal error: ") + what;
}

}  // namespace

namespace quenzel::ffi {

std::int32_t run(EntryFunction entry, std::string_view trait_name, std::string_view input,
                 QuenzelBuffer* out, bool plain) noexcept {
  std::string result;
  std::int32_t status = QUENZEL_TOKENS;
  // Building a message can itself fail to allocate; the outer handler
  // keeps that from escaping too.
  try {
    try {
      if (!entry) throw lang::Panic(utils::concat({"quenzel-derive has no derive named `", trait_name, "`"}));
      const lang::TokenStream tokens = decode(input);
      result = plain ? encode(entry(tokens)) : encode_answer(entry(tokens), tokens);
    } catch (const lang::Panic& p) {
      status = QUENZEL_PANIC;
      result = p.message();
    } catch (const std::exception& e) {
      status = QUENZEL_PANIC;
      result = internal_error(e.what());
    } catch (...) {
      status = QUENZEL_PANIC;
      result = internal_error("unknown exception");
    }
  } catch (...) {
    return out_of_memory(out);
  }
  return hand_over(status, std::move(result), out);
}

}  // namespace quenzel::ffi

namespace {

std::int32_t derive(const char* name, std::size_t name_len, const std::uint8_t* input, std::size_t input_len,
                    QuenzelBuffer* out, bool plain) noexcept {
  std::string_view trait_name(name, name_len);
  const quenzel::Registration* row = quenzel::find_registration(trait_name);
  return quenzel::ffi::run(row ? row->entry : nullptr, trait_name,
                           {reinterpret_cast<const char*>(input), input_len}, out, plain);
}

}  // namespace

extern "C" std::int32_t quenzel_derive(const char* name, std::size_t name_len, const std::uint8_t* input,
                                       std::size_t input_len, QuenzelBuffer* out) noexcept {
  return derive(name, name_len, input, input_len, out, false);
}

extern "C" std::int32_t quenzel_derive_plain(const char* name, std::size_t name_len, const std::uint8_t* input,
                                             std::size_t input_len, QuenzelBuffer* out) noexcept {
  return derive(name, name_len, input, input_len, out, true);
}

extern "C" void quenzel_free(QuenzelBuffer* buffer) noexcept {
  if (!buffer) return;
  delete static_cast<std::string*>(buffer->owner);
  *buffer = {nullptr, 0, nullptr};
}
