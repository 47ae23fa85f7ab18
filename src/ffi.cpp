#include "src/ffi.hpp"

#include <cstring>
#include <new>
#include <utility>

#include "lang/lexer.hpp"
#include "lang/panic.hpp"
#include "lang/vec.hpp"
#include "src/lib.hpp"
#include "src/utils/text.hpp"

namespace quenzel::ffi {

namespace {

enum Tag : std::uint8_t {
  kIdent = 0, kPunct = 1, kLiteral = 2, kOpen = 3, kClose = 4,
  kText = 5, kReuse = 6,  // answers only
};

// Appends a text's length and its bytes (after a space with `space`),
// zero-padded to whole words.
void put_text(Words& out, lang::Str text, bool space = false) {
  const std::size_t len = text.size() + space;
  out.push_back(static_cast<std::uint32_t>(len));
  const std::size_t at = out.size();
  out.resize(at + (len + 3) / 4, 0);
  char* bytes = reinterpret_cast<char*>(out.data() + at);
  if (space) *bytes++ = ' ';
  if (!text.empty()) std::memcpy(bytes, text.data(), text.size());
}

std::uint32_t punct_word(const lang::Punct& p) {
  return kPunct | std::uint32_t{static_cast<unsigned char>(p.ch())} << 8 | std::uint32_t{p.is_joint()} << 16;
}

class Reader {
 public:
  explicit Reader(lang::Str wire) : wire_(wire) {
    if (wire.size() % 4 != 0) fail("not whole words");
  }

  bool done() const { return pos_ == wire_.size(); }

  std::uint32_t word() {
    need(4);
    std::uint32_t v;
    std::memcpy(&v, wire_.data() + pos_, 4);
    pos_ += 4;
    return v;
  }
  lang::Str text() {
    std::uint32_t len = word();
    if (len == 0) fail("empty token text");
    need(len);
    lang::Str s = wire_.substr(pos_, len);
    pos_ += (std::size_t{len} + 3) & ~std::size_t{3};
    if (pos_ > wire_.size()) fail("truncated record");
    return s;
  }

  [[noreturn]] void fail(const lang::String& what) const {
    throw MalformedBuffer(utils::concat({"malformed token buffer at byte ", lang::to_decimal(pos_), ": ", what}));
  }

 private:
  void need(std::size_t n) const {
    if (wire_.size() - pos_ < n) fail("truncated record");
  }

  lang::Str wire_;
  std::size_t pos_ = 0;
};

// A span in an answer is its first id: the bridge has no join (stable Rust
// lacks one), and a failed join keeps the first span.
void put_leaf(Words& out, const lang::TokenTree& tree) {
  if (const lang::Ident* id = tree.ident()) {
    lang::Str text = id->text();
    const bool raw = text.starts_with("r#");
    out.push_back(kIdent | std::uint32_t{raw} << 8);
    out.push_back(id->span().lo);
    put_text(out, raw ? text.substr(2) : text);
  } else if (const lang::Punct* p = tree.punct()) {
    out.push_back(punct_word(*p));
    out.push_back(p->span().lo);
  } else {
    const lang::Literal* lit = tree.literal();
    out.push_back(kLiteral);
    out.push_back(lit->span().lo);
    put_text(out, lit->text());
  }
}

void put_open(Words& out, const lang::Group& g) {
  out.push_back(kOpen | std::uint32_t{static_cast<std::uint8_t>(g.delimiter())} << 8);
  out.push_back(g.span().lo);
}

// An input leaf token and its place among the input's leaves, in order:
// what a reference to it names.
struct Leaf {
  const lang::TokenTree* tree = nullptr;
  std::uint32_t index = 0;
};

// The input's leaf tokens by span id. Ids come from decode_input, which
// numbers them in order, so none lies beyond three per token.
lang::Vec<Leaf> leaves_by_id(const lang::TokenStream& input) {
  lang::Vec<Leaf> by_id;
  by_id.reserve(256);
  struct Frame {
    const lang::TokenStream* stream;
    std::size_t next;
  };
  lang::Vec<Frame> stack{{&input, 0}};
  std::uint32_t index = 0;
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.stream->size()) {
      stack.pop_back();
      continue;
    }
    const lang::TokenTree& t = (*top.stream)[top.next++];
    if (const lang::Group* g = t.group()) {
      stack.push_back({&g->stream(), 0});  // invalidates `top`
      continue;
    }
    const lang::Span span = t.span();
    if (span.lo == span.hi && span.lo != 0) {
      if (span.lo >= by_id.size()) by_id.resize(std::size_t{span.lo} + 1);
      by_id[span.lo] = {&t, index};
    }
    ++index;
  }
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

// Character classes for text: 1 starts an identifier, 2 continues one, 4
// is punctuation that text gives back.
constexpr auto kCharClass = [] {
  struct Table {
    unsigned char c[256] = {};
  } t;
  for (int c = 'a'; c <= 'z'; ++c) t.c[c] = t.c[c - 'a' + 'A'] = 3;
  t.c[static_cast<unsigned char>('_')] = 3;
  for (int c = '0'; c <= '9'; ++c) t.c[c] = 2;
  for (char c : lang::Str("=<>!~+-*/%^&|@.,;:#$?")) t.c[static_cast<unsigned char>(c)] = 4;
  return t;
}();

unsigned char char_class(char c) { return kCharClass.c[static_cast<unsigned char>(c)]; }

bool plain_ident(lang::Str text) {
  if (text.empty() || !(char_class(text[0]) & 1)) return false;
  for (char c : text)
    if (!(char_class(c) & 2)) return false;
  return true;
}

bool punct_char(char c) { return char_class(c) & 4; }

// The text of an answer being written. Its appends are most of the work
// of writing an answer, so they are inline (lang::String's are calls), and
// only growing is not.
struct Text {
  lang::Vec<char> buf = lang::Vec<char>(1024);
  std::size_t size = 0;

  void room(std::size_t n) {
    if (buf.size() - size < n) grow(n);
  }
  void grow(std::size_t n);
  void push(char c) {
    room(1);
    buf[size++] = c;
  }
  // A token's text and the space after it.
  void word(lang::Str w) {
    room(w.size() + 1);
    std::memcpy(buf.data() + size, w.data(), w.size());
    size += w.size();
    buf[size++] = ' ';
  }
  lang::Str view() const { return {buf.data(), size}; }
};

void Text::grow(std::size_t n) { buf.resize((buf.size() + n) * 2); }

// Two characters that, touching, start a comment or a front matter fence.
bool must_not_touch(char a, char b) { return (a == '/' && (b == '/' || b == '*')) || (a == '-' && b == '-'); }

// A string literal of printable ASCII and simple escapes, as generated
// messages and docs are: it lexes as itself, so it needs no lexer.
bool plain_string_literal(lang::Str text) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c < ' ' || c > '~') return false;
    if (c == '\\') {
      if (i + 2 >= text.size()) return false;
      const char e = text[++i];
      if (lang::Str("nrt0\\\"'").find(e) == lang::Str::npos) return false;
    }
  }
  return true;
}

bool single_literal(lang::Str text) {
  if (text.empty() || text[0] == '-') return false;
  // The common cases, a tuple index or count and a plain string, need no lexer.
  if (text.find_first_not_of("0123456789") == lang::Str::npos) return true;
  if (plain_string_literal(text)) return true;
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
std::size_t write_leaves(const lang::TokenStream& s, std::size_t i, Text& text) {
  const lang::TokenTree& t = s[i];
  if (const lang::Ident* id = t.ident()) {
    if (!id->span().is_call_site() || !plain_ident(id->text())) return 0;
    text.word(id->text());
    return 1;
  }
  if (const lang::Literal* lit = t.literal()) {
    if (!lit->span().is_call_site() || !single_literal(lit->text())) return 0;
    text.word(lit->text());
    return 1;
  }
  const lang::Punct* p = t.punct();
  if (!p || !p->span().is_call_site()) return 0;
  if (p->ch() == '\'') {
    // `'a` lexes as the joint `'` and the identifier.
    if (!p->is_joint() || i + 1 == s.size()) return 0;
    const lang::Ident* next = s[i + 1].ident();
    if (!next || !next->span().is_call_site() || !plain_ident(next->text())) return 0;
    text.push('\'');
    text.word(next->text());
    return 2;
  }
  std::size_t end = i;
  for (;; ++end) {
    const lang::Punct* q = end < s.size() ? s[end].punct() : nullptr;
    if (!q || !q->span().is_call_site() || !punct_char(q->ch())) return 0;
    if (!q->is_joint()) break;
    const lang::Punct* next = end + 1 < s.size() ? s[end + 1].punct() : nullptr;
    if (next && must_not_touch(q->ch(), next->ch())) return 0;
  }
  text.room(end - i + 2);
  for (std::size_t k = i; k <= end; ++k) text.buf[text.size++] = s[k].punct()->ch();
  text.buf[text.size++] = ' ';
  return end - i + 1;
}

bool call_site_group(const lang::Group& g) {
  return g.delimiter() != lang::Delimiter::None && g.span().is_call_site() &&
         g.span_open().is_call_site() && g.span_close().is_call_site();
}

void write_delimiter(Text& text, lang::Delimiter d, bool open) {
  static constexpr char kOpens[] = "({[", kCloses[] = ")}]";
  text.room(2);
  text.buf[text.size++] = (open ? kOpens : kCloses)[static_cast<int>(d)];
  text.buf[text.size++] = ' ';
}

struct GroupFrame {
  const lang::Group* group;
  std::size_t next;
};

// Writes a whole group as text, or returns false when anything in it must
// stay out (the caller then drops what was written). `stack` is the
// caller's, so that its memory serves every group of an answer; on failure
// it holds the groups that were open, outermost first.
bool write_group(const lang::Group& group, Text& text, lang::Vec<GroupFrame>& stack) {
  stack.clear();
  if (!call_site_group(group)) return false;
  stack.push_back({&group, 0});
  write_delimiter(text, group.delimiter(), true);
  while (!stack.empty()) {
    GroupFrame& top = stack.back();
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

}  // namespace

namespace {

// Visits every tree of `stream` in order, a group before its contents
// and `close` after them; with an explicit stack, so deeply nested input
// cannot overflow the call stack.
struct TreeVisitor {
  virtual void open(const lang::Group& group) = 0;
  virtual void leaf(const lang::TokenTree& tree) = 0;
  virtual void close() = 0;
};

void walk(const lang::TokenStream& stream, TreeVisitor& visitor) {
  struct Frame {
    const lang::TokenStream* stream;
    std::size_t next;
  };
  lang::Vec<Frame> stack{{&stream, 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.stream->size()) {
      stack.pop_back();
      if (!stack.empty()) visitor.close();
      continue;
    }
    const lang::TokenTree& tree = (*top.stream)[top.next++];
    if (const lang::Group* g = tree.group()) {
      visitor.open(*g);
      stack.push_back({&g->stream(), 0});  // invalidates `top`
    } else {
      visitor.leaf(tree);
    }
  }
}

// Appends the plain records of `stream`.
void put_stream(Words& out, const lang::TokenStream& stream) {
  struct Plain final : TreeVisitor {
    Words& out;
    explicit Plain(Words& o) : out(o) {}
    void open(const lang::Group& g) override { put_open(out, g); }
    void leaf(const lang::TokenTree& tree) override { put_leaf(out, tree); }
    void close() override { out.push_back(kClose); }
  } plain(out);
  walk(stream, plain);
}

// A group being read: its delimiter and spans, and the tokens so far.
struct OpenGroup {
  lang::Delimiter delimiter;
  lang::Span span, open, close;
  lang::TokenStream stream;
};

}  // namespace

lang::String encode_input(const lang::TokenStream& stream) {
  struct Input final : TreeVisitor {
    Words out;
    void open(const lang::Group& g) override {
      out.push_back(kOpen | std::uint32_t{static_cast<std::uint8_t>(g.delimiter())} << 8);
    }
    void leaf(const lang::TokenTree& tree) override {
      if (const lang::Ident* id = tree.ident()) {
        out.push_back(kIdent);
        put_text(out, id->text());
      } else if (const lang::Punct* p = tree.punct()) {
        out.push_back(punct_word(*p));
      } else {
        out.push_back(kLiteral);
        put_text(out, tree.literal()->text());
      }
    }
    void close() override { out.push_back(kClose); }
  } input;
  walk(stream, input);
  return lang::String(reinterpret_cast<const char*>(input.out.data()), input.out.size() * 4);
}

Words encode_plain(const lang::TokenStream& output) {
  Words out;
  put_stream(out, output);
  return out;
}

Words encode_answer(const lang::TokenStream& output, const lang::TokenStream& input, std::size_t shortest_text) {
  const lang::Vec<Leaf> by_id = leaves_by_id(input);
  Words out;
  out.reserve(256);
  // The run of call-site trees since the last record, as text: trees
  // [run_begin, run_end) of one stream, as any other tree ends a run.
  Text text;
  lang::Vec<GroupFrame> group_stack;
  // The groups that were open where writing a group as text last failed,
  // outermost first. The walk goes into each of them in this order next,
  // and writing one of them again would fail again at the same place.
  lang::Vec<const lang::Group*> failed;
  std::size_t failed_next = 0;
  const lang::TokenStream* run_stream = nullptr;
  std::size_t run_begin = 0, run_end = 0;
  auto add_to_run = [&](const lang::TokenStream& s, std::size_t begin, std::size_t end) {
    if (run_begin == run_end) {
      run_stream = &s;
      run_begin = begin;
    }
    run_end = end;
  };
  auto flush = [&] {
    if (run_begin == run_end) return;
    if (run_end - run_begin < shortest_text) {
      // Too few trees to pay for a text's fixed cost: plain records.
      for (std::size_t k = run_begin; k < run_end; ++k) {
        const lang::TokenTree& t = (*run_stream)[k];
        if (const lang::Group* g = t.group()) {
          put_open(out, *g);
          put_stream(out, g->stream());
          out.push_back(kClose);
        } else {
          put_leaf(out, t);
        }
      }
    } else {
      out.push_back(kText);
      // A leading space keeps a text from starting with `#!`, which the
      // compiler would skip as a shebang line.
      put_text(out, text.view(), text.buf[0] == '#');
    }
    text.size = 0;
    run_begin = run_end = 0;
  };
  struct Frame {
    const lang::TokenStream* stream;
    std::size_t next;
  };
  lang::Vec<Frame> stack;
  stack.reserve(16);
  stack.push_back({&output, 0});
  while (!stack.empty()) {
    Frame& top = stack.back();
    const lang::TokenStream& s = *top.stream;
    if (top.next == s.size()) {
      flush();
      stack.pop_back();
      if (!stack.empty()) out.push_back(kClose);
      continue;
    }
    const lang::TokenTree& tree = s[top.next];
    if (const lang::Group* g = tree.group()) {
      ++top.next;
      if (failed_next < failed.size() && failed[failed_next] == g) {
        ++failed_next;
      } else {
        const std::size_t mark = text.size;
        if (write_group(*g, text, group_stack)) {
          add_to_run(s, top.next - 1, top.next);
          continue;
        }
        text.size = mark;
        failed.clear();
        for (const GroupFrame& f : group_stack) failed.push_back(f.group);
        failed_next = 1;
      }
      flush();
      put_open(out, *g);
      stack.push_back({&g->stream(), 0});  // invalidates `top`
      continue;
    }
    if (std::size_t n = write_leaves(s, top.next, text)) {
      add_to_run(s, top.next, top.next + n);
      top.next += n;
      continue;
    }
    ++top.next;
    flush();
    const lang::Span span = tree.span();
    if (span.lo == span.hi && span.lo < by_id.size() && by_id[span.lo].tree &&
        same_leaf(tree, *by_id[span.lo].tree)) {
      out.push_back(kReuse);
      out.push_back(by_id[span.lo].index);
    } else {
      put_leaf(out, tree);
    }
  }
  return out;
}

lang::TokenStream decode_input(lang::Str wire) {
  Reader in(wire);
  lang::Vec<OpenGroup> stack;
  stack.reserve(8);
  lang::TokenStream root;
  // Room for the common item at once: growing moves every token so far.
  root.reserve(wire.size() < 512 ? wire.size() / 8 : 64);
  std::uint32_t next_id = 1;  // 0 is the call site
  auto current = [&]() -> lang::TokenStream& { return stack.empty() ? root : stack.back().stream; };
  while (!in.done()) {
    const std::uint32_t word = in.word();
    switch (word & 0xff) {
      case kIdent: {
        const lang::Span span = lang::Span::of_id(next_id++);
        current().push(lang::Ident(in.text(), span));
        break;
      }
      case kPunct: {
        const char ch = static_cast<char>(word >> 8);
        const std::uint32_t spacing = word >> 16;
        if (spacing > 1) in.fail("bad spacing");
        current().push(lang::Punct(ch, spacing ? lang::Spacing::Joint : lang::Spacing::Alone,
                                   lang::Span::of_id(next_id++)));
        break;
      }
      case kLiteral: {
        const lang::Span span = lang::Span::of_id(next_id++);
        current().push(lang::Literal(in.text(), span));
        break;
      }
      case kOpen: {
        const std::uint32_t d = word >> 8;
        if (d > static_cast<std::uint8_t>(lang::Delimiter::None)) in.fail("bad delimiter");
        const std::uint32_t id = next_id;
        next_id += 3;
        stack.push_back({static_cast<lang::Delimiter>(d), lang::Span::of_id(id), lang::Span::of_id(id + 1),
                         lang::Span::of_id(id + 2), {}});
        stack.back().stream.reserve(16);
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
    // Ids must fit the answer's words; the bridge checks its side too.
    if (next_id > 0xfffffff0u) in.fail("too many tokens");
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

// The buffer is a vector of words, so that the bridge can read an answer
// as aligned words; `bytes` is how much of it counts.
std::int32_t hand_over(std::int32_t status, quenzel::ffi::Words&& words, std::size_t bytes,
                       QuenzelBuffer* out) noexcept {
  auto* owner = new (std::nothrow) quenzel::ffi::Words(std::move(words));
  if (!owner) return out_of_memory(out);
  *out = {reinterpret_cast<const std::uint8_t*>(owner->data()), bytes, owner};
  return status;
}

quenzel::lang::String internal_error(const char* what) {
  return quenzel::lang::String("quenzel-derive internal error: ") + what;
}

}  // namespace

namespace quenzel::ffi {

std::int32_t run(EntryFunction entry, lang::Str trait_name, lang::Str input,
                 QuenzelBuffer* out, bool plain) noexcept {
  Words result;
  lang::String message;
  std::int32_t status = QUENZEL_TOKENS;
  // Building a message can itself fail to allocate; the outer handler
  // keeps that from escaping too.
  try {
    try {
      if (!entry) throw lang::Panic(utils::concat({"quenzel-derive has no derive named `", trait_name, "`"}));
      const lang::TokenStream tokens = decode_input(input);
      result = plain ? encode_plain(entry(tokens)) : encode_answer(entry(tokens), tokens);
    } catch (const lang::Panic& p) {
      status = QUENZEL_PANIC;
      message = p.message();
    } catch (const std::exception& e) {
      status = QUENZEL_PANIC;
      message = internal_error(e.what());
    } catch (...) {
      status = QUENZEL_PANIC;
      message = internal_error("unknown exception");
    }
    if (status == QUENZEL_PANIC) {
      result.assign((message.size() + 3) / 4, 0);
      if (!message.empty()) std::memcpy(result.data(), message.data(), message.size());
    }
  } catch (...) {
    return out_of_memory(out);
  }
  const std::size_t bytes = status == QUENZEL_PANIC ? message.size() : 4 * result.size();
  return hand_over(status, std::move(result), bytes, out);
}

}  // namespace quenzel::ffi

namespace {

std::int32_t derive(const char* name, std::size_t name_len, const std::uint8_t* input, std::size_t input_len,
                    QuenzelBuffer* out, bool plain) noexcept {
  quenzel::lang::Str trait_name(name, name_len);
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
  delete static_cast<quenzel::ffi::Words*>(buffer->owner);
  *buffer = {nullptr, 0, nullptr};
}
