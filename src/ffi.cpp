#include "src/ffi.hpp"

#include <cstddef>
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

// Words being written: `n` of `buf` hold records so far, the rest is room.
// Writing through a pointer into the room, with one check per record, is
// what keeps an answer cheap; growing is the one call.
// Writes into the words' reserved room, which it counts as held only when
// it grows and at the end: room set aside is never cleared first.
struct Writer {
  Words buf;
  std::size_t n = 0;

  explicit Writer(std::size_t words) { buf.reserve(words); }
  std::uint32_t* room(std::size_t k) {
    if (buf.capacity() - n < k) grow(k);
    return buf.data() + n;
  }
  void grow(std::size_t k);
  void put(std::uint32_t a) {
    *room(1) = a;
    ++n;
  }
  void put(std::uint32_t a, std::uint32_t b) {
    std::uint32_t* p = room(2);
    p[0] = a;
    p[1] = b;
    n += 2;
  }
  // A text's length and its bytes, zero-padded to whole words.
  void put_text(lang::Str text);
  Words finish() {
    buf.set_size(n);
    return std::move(buf);
  }
};

void Writer::grow(std::size_t k) {
  const std::size_t cap = buf.capacity();
  buf.set_size(n);
  buf.reserve(cap + (k > cap ? k : cap));
}

void Writer::put_text(lang::Str text) {
  const std::size_t words = (text.size() + 3) / 4;
  std::uint32_t* p = room(1 + words);
  p[0] = static_cast<std::uint32_t>(text.size());
  if (words) {
    p[words] = 0;
    std::memcpy(p + 1, text.data(), text.size());
  }
  n += 1 + words;
}

std::uint32_t punct_word(const lang::Punct& p) {
  return kPunct | std::uint32_t{static_cast<unsigned char>(p.ch())} << 8 | std::uint32_t{p.is_joint()} << 16;
}

std::uint32_t open_word(const lang::Group& g) {
  return kOpen | std::uint32_t{static_cast<std::uint8_t>(g.delimiter())} << 8;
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
  // Whole words remain, so the padding fits where the text does.
  // Inline at each record it reads; the failure is kept out of line.
  [[gnu::always_inline]] lang::Str text() {
    const std::uint32_t len = word();
    if (len == 0 || wire_.size() - pos_ < len) fail_text(len);
    const lang::Str s(wire_.data() + pos_, len);
    pos_ += (std::size_t{len} + 3) & ~std::size_t{3};
    return s;
  }

  [[noreturn, gnu::noinline, gnu::cold]] void fail_text(std::uint32_t len) const {
    fail(len == 0 ? "empty token text" : "truncated record");
  }
  [[noreturn]] void fail(const lang::String& what) const {
    throw MalformedBuffer(utils::concat({"malformed token buffer at byte ", lang::to_decimal(pos_), ": ", what}));
  }

 private:
  void need(std::size_t n) const {
    if (wire_.size() - pos_ < n) fail_truncated();
  }
  [[noreturn, gnu::noinline, gnu::cold]] void fail_truncated() const { fail("truncated record"); }

  lang::Str wire_;
  std::size_t pos_ = 0;
};

// A span in an answer is its first id: the bridge has no join (stable Rust
// lacks one), and a failed join keeps the first span.
void put_leaf(Writer& out, const lang::TokenTree& tree) {
  if (const lang::Ident* id = tree.ident()) {
    lang::Str text = id->text();
    const bool raw = text.starts_with("r#");
    out.put(kIdent | std::uint32_t{raw} << 8, id->span().lo);
    out.put_text(raw ? text.substr(2) : text);
  } else if (const lang::Punct* p = tree.punct()) {
    out.put(punct_word(*p), p->span().lo);
  } else {
    const lang::Literal* lit = tree.literal();
    out.put(kLiteral, lit->span().lo);
    out.put_text(lit->text());
  }
}

// An input leaf token as a reuse record names it: its place among the
// input's leaves, and what an output token must equal to be handed back as
// it: the first word of its input record (kind, a punctuation character's
// spacing) and an identifier's or literal's text.
constexpr std::uint32_t kNoLeaf = 0xffffffffu;
struct InputLeaf {
  const char* text = nullptr;
  std::uint32_t len = 0;
  std::uint32_t word = kNoLeaf;
  std::uint32_t index = 0;
};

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

// The plain records of the trees walked.
struct PlainRecords final : TreeVisitor {
  Writer& out;
  explicit PlainRecords(Writer& o) : out(o) {}
  void open(const lang::Group& g) override { out.put(open_word(g), g.span().lo); }
  void leaf(const lang::TokenTree& tree) override { put_leaf(out, tree); }
  void close() override { out.put(kClose); }
};

// The input's leaf tokens by span id, for inputs that did not come through
// decode_input (which builds the table as it reads).
lang::Vec<InputLeaf> leaves_by_id(const lang::TokenStream& input) {
  struct Leaves final : TreeVisitor {
    lang::Vec<InputLeaf> by_id;
    std::uint32_t index = 0;
    void open(const lang::Group&) override {}
    void close() override {}
    void leaf(const lang::TokenTree& t) override {
      const lang::Span span = t.span();
      if (span.lo == span.hi && span.lo != 0) {
        InputLeaf leaf{nullptr, 0, 0, index};
        if (const lang::Punct* p = t.punct()) {
          leaf.word = punct_word(*p);
        } else {
          const lang::Str text = t.ident() ? t.ident()->text() : t.literal()->text();
          leaf = {text.data(), static_cast<std::uint32_t>(text.size()), t.ident() ? kIdent : kLiteral, index};
        }
        if (span.lo >= by_id.size()) by_id.resize(std::size_t{span.lo} + 1, InputLeaf{});
        by_id[span.lo] = leaf;
      }
      ++index;
    }
  } leaves;
  walk(input, leaves);
  return std::move(leaves.by_id);
}

// Call-site tokens as text that the compiler lexes back into exactly these
// tokens, with the same spacing. A token is written followed by a space
// unless it is a joint punctuation character, so that only those touch the
// next token; anything text cannot give back (a joint character before a
// non-punctuation token, raw or non-ASCII identifiers, `$crate`, negative or
// unusual literals, invisible groups) stays out of the text.

// Character classes for text: 1 starts an identifier, 2 continues one (2
// alone: a digit), 4 is punctuation that text gives back.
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

bool punct_char(char c) { return char_class(c) & 4; }

// Copies an identifier that text gives back as itself to `to`; false, with
// `to` to be ignored, for any other. Four characters at a time: most of an
// answer's text is identifiers.
bool copy_plain_ident(lang::Str text, char* to) {
  const std::size_t n = text.size();
  const auto* from = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* cls = kCharClass.c;
  if (n == 0 || !(cls[from[0]] & 1)) return false;
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    if (!(cls[from[i]] & cls[from[i + 1]] & cls[from[i + 2]] & cls[from[i + 3]] & 2)) return false;
    std::memcpy(to + i, from + i, 4);
  }
  for (; i < n; ++i) {
    if (!(cls[from[i]] & 2)) return false;
    to[i] = static_cast<char>(from[i]);
  }
  return true;
}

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
  std::size_t digits = 0;
  while (digits < text.size() && char_class(text[digits]) == 2) ++digits;
  if (digits == text.size()) return true;
  if (plain_string_literal(text)) return true;
  try {
    lang::TokenStream lexed = lang::lex_call_site(text);
    return lexed.size() == 1 && lexed[0].literal() && lexed[0].literal()->text() == text;
  } catch (const lang::Panic&) {
    return false;
  }
}

bool call_site_group(const lang::Group& g) {
  return g.delimiter() != lang::Delimiter::None && g.span().is_call_site() &&
         g.span_open().is_call_site() && g.span_close().is_call_site();
}

constexpr char kOpens[] = "({[", kCloses[] = ")}]";

// The text of permanent groups' contents (a template's constant groups,
// such as `[inline]`), written once per process and then copied whole
// instead of walked. Their contents never change nor go away, so their
// address names them; only contents that went as text whole are kept.
// Entries are published whole and never removed: a lookup takes no lock.
struct GroupText {
  const lang::TokenStream* contents;
  std::uint32_t len;
  char text[1];  // the bytes, allocated past the end
};
constexpr std::size_t kGroupTexts = 1024;  // a power of two
constexpr std::size_t kGroupTextProbes = 8;
GroupText* group_texts[kGroupTexts];

std::size_t group_text_slot(const lang::TokenStream* contents) {
  return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(contents) >> 4) * 0x9E3779B97F4A7C15ull >> 54);
}

const GroupText* find_group_text(const lang::TokenStream* contents) {
  const std::size_t at = group_text_slot(contents);
  for (std::size_t k = 0; k < kGroupTextProbes; ++k) {
    const GroupText* e = __atomic_load_n(&group_texts[(at + k) % kGroupTexts], __ATOMIC_ACQUIRE);
    if (!e) return nullptr;
    if (e->contents == contents) return e;
  }
  return nullptr;
}

// Keeps the text unless the table holds it already or has no room near.
void keep_group_text(const lang::TokenStream* contents, const char* text, std::size_t len) {
  if (len > 0xffffu) return;
  auto* e = static_cast<GroupText*>(::operator new(offsetof(GroupText, text) + (len ? len : 1)));
  e->contents = contents;
  e->len = static_cast<std::uint32_t>(len);
  if (len) std::memcpy(e->text, text, len);
  const std::size_t at = group_text_slot(contents);
  for (std::size_t k = 0; k < kGroupTextProbes; ++k) {
    GroupText** slot = &group_texts[(at + k) % kGroupTexts];
    GroupText* seen = nullptr;
    if (__atomic_compare_exchange_n(slot, &seen, e, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) return;
    if (seen->contents == contents) break;  // another thread kept it first
  }
  ::operator delete(static_cast<void*>(e));
}

using Tree = lang::TokenTree;
// A tree's kind, as its variant's index.
enum : std::size_t { kGroupTree = 0, kIdentTree = 1, kPunctTree = 2, kLiteralTree = 3 };
static_assert(Tree::Variant::index_of<lang::Group> == kGroupTree &&
              Tree::Variant::index_of<lang::Ident> == kIdentTree &&
              Tree::Variant::index_of<lang::Punct> == kPunctTree &&
              Tree::Variant::index_of<lang::Literal> == kLiteralTree);

// Writes an answer (see encode_answer). Trees go into the text of a run as
// the walk meets them; a group goes in whole while everything in it is
// call-site. Where something in such a group cannot, the groups open there
// become plain open records, and the text written for their contents is
// split into their own runs: the answer is the one that trying each group
// on its own would give, with every token written once.
class AnswerWriter {
 public:
  AnswerWriter(const InputLeaf* leaves, std::size_t leaf_count, std::size_t shortest_text)
      // A run is never empty: a shortest text of 0 is one of 1.
      : out_(256), leaves_(leaves), leaf_count_(leaf_count), shortest_text_(shortest_text ? shortest_text : 1) {}
  AnswerWriter(const AnswerWriter&) = delete;
  AnswerWriter& operator=(const AnswerWriter&) = delete;

  Words write(const lang::TokenStream& output);

 private:
  static constexpr std::size_t kPlain = static_cast<std::size_t>(-1);
  // A stream being walked; `open_at` is where the group's open delimiter
  // is in the text while it goes as text, kPlain once its open record is
  // written (and for the root).
  struct Frame {
    const Tree* it;
    const Tree* end;
    const Tree* begin;
    const lang::Group* group;
    std::size_t open_at;
  };

  // Room for `k` more bytes of text.
  char* text_room(std::size_t k) {
    if (text_cap_ - text_end_ < k) grow_text(k);
    return text_ + text_end_;
  }
  void grow_text(std::size_t k);
  void text_pair(char a, char b) {
    char* p = text_room(2);
    p[0] = a;
    p[1] = b;
    text_end_ += 2;
  }
  bool text_ident(const lang::Ident* id) {
    if (!id || !id->span().is_call_site()) return false;
    const lang::Str text = id->text();
    char* p = text_room(text.size() + 1);
    if (!copy_plain_ident(text, p)) return false;
    p[text.size()] = ' ';
    text_end_ += text.size() + 1;
    return true;
  }
  std::size_t text_leaves(const Tree* it, const Tree* end, std::size_t kind);

  void start_run(const Tree* at, std::size_t text_at) {
    in_run_ = true;
    run_begin_ = run_end_ = at;
    run_text_ = text_at;
  }
  // Ends the run with its text up to `text_to`.
  void end_run(std::size_t text_to);
  void flush() {
    if (!in_run_) return;
    end_run(text_end_);
    text_end_ = 0;
  }
  void to_plain();
  void put_plain(const Tree& tree);
  void put_reuse_or_leaf(const Tree& tree, std::size_t kind);

  Writer out_;
  const InputLeaf* leaves_;
  std::size_t leaf_count_;
  std::size_t shortest_text_;
  // The walk's frames: kept inline, as nearly every output nests only a
  // few groups deep; deeper ones move to the heap.
  struct Frames {
    Frame small[16];
    lang::Vec<Frame> big;
    Frame* data = small;
    std::size_t n = 0, cap = 16;

    std::size_t size() const { return n; }
    bool empty() const { return n == 0; }
    Frame& operator[](std::size_t i) { return data[i]; }
    Frame& back() { return data[n - 1]; }
    void pop_back() { --n; }
    void push_back(const Frame& f) {
      if (n == cap) grow();
      data[n++] = f;
    }
    void grow();
  };
  Frames stack_;
  // The run of call-site trees since the last record: [run_begin_,
  // run_end_) of the innermost plain stream, its text from run_text_.
  bool in_run_ = false;
  const Tree* run_begin_ = nullptr;
  const Tree* run_end_ = nullptr;
  std::size_t run_text_ = 0;
  // The text being written; it starts again after each run that ends
  // outside a split.
  char small_text_[2048];
  lang::Vec<char> big_text_;
  char* text_ = small_text_;
  std::size_t text_cap_ = sizeof small_text_;
  std::size_t text_end_ = 0;
};

void AnswerWriter::Frames::grow() {
  lang::Vec<Frame> bigger(2 * cap);
  std::memcpy(static_cast<void*>(bigger.data()), data, n * sizeof(Frame));
  big.swap(bigger);
  data = big.data();
  cap = big.size();
}

void AnswerWriter::grow_text(std::size_t k) {
  lang::Vec<char> bigger(2 * (text_cap_ + k));
  std::memcpy(bigger.data(), text_, text_end_);
  big_text_.swap(bigger);
  text_ = big_text_.data();
  text_cap_ = big_text_.size();
}

// Writes the leaf tokens from `it` that go as one piece of text (a token,
// a lifetime, a chain of joint characters) and returns how many; 0 when
// `*it` stays out of the text.
std::size_t AnswerWriter::text_leaves(const Tree* it, const Tree* end, std::size_t kind) {
  if (kind == kIdentTree) return text_ident(it->ident()) ? 1 : 0;
  if (kind == kLiteralTree) {
    const lang::Literal* lit = it->literal();
    if (!lit->span().is_call_site() || !single_literal(lit->text())) return 0;
    const lang::Str text = lit->text();
    char* p = text_room(text.size() + 1);
    std::memcpy(p, text.data(), text.size());
    p[text.size()] = ' ';
    text_end_ += text.size() + 1;
    return 1;
  }
  const lang::Punct* p = it->punct();
  if (!p->span().is_call_site()) return 0;
  const char c = p->ch();
  if (!p->is_joint()) {
    if (!punct_char(c)) return 0;
    text_pair(c, ' ');
    return 1;
  }
  if (c == '\'') {
    // `'a` lexes as the joint `'` and the identifier.
    if (it + 1 == end) return 0;
    *text_room(1) = '\'';
    ++text_end_;
    if (text_ident(it[1].ident())) return 2;
    --text_end_;
    return 0;
  }
  const Tree* last = it;
  for (;; ++last) {
    const lang::Punct* q = last != end ? last->punct() : nullptr;
    if (!q || !q->span().is_call_site() || !punct_char(q->ch())) return 0;
    if (!q->is_joint()) break;
    const lang::Punct* next = last + 1 != end ? last[1].punct() : nullptr;
    if (next && must_not_touch(q->ch(), next->ch())) return 0;
  }
  const std::size_t n = static_cast<std::size_t>(last - it) + 1;
  char* to = text_room(n + 1);
  for (std::size_t k = 0; k < n; ++k) to[k] = it[k].punct()->ch();
  to[n] = ' ';
  text_end_ += n + 1;
  return n;
}

void AnswerWriter::put_plain(const Tree& tree) {
  const lang::Group* g = tree.group();
  if (!g) return put_leaf(out_, tree);
  PlainRecords plain(out_);
  plain.open(*g);
  walk(g->stream(), plain);
  plain.close();
}

void AnswerWriter::end_run(std::size_t text_to) {
  in_run_ = false;
  if (static_cast<std::size_t>(run_end_ - run_begin_) < shortest_text_) {
    // Too few trees to pay for a text's fixed cost: plain records. Most
    // are punctuation, written here.
    for (const Tree* t = run_begin_; t != run_end_; ++t) {
      if (const lang::Punct* p = t->punct()) {
        out_.put(punct_word(*p), p->span().lo);
      } else {
        put_plain(*t);
      }
    }
    return;
  }
  // A leading space keeps a text from starting with `#!`, which the
  // compiler would skip as a shebang line.
  const bool space = text_[run_text_] == '#';
  const std::size_t len = text_to - run_text_ + space;
  const std::size_t words = (len + 3) / 4;
  std::uint32_t* p = out_.room(2 + words);
  p[0] = kText;
  p[1] = static_cast<std::uint32_t>(len);
  p[1 + words] = 0;
  char* to = reinterpret_cast<char*>(p + 2);
  *to = ' ';
  std::memcpy(to + space, text_ + run_text_, len - space);
  out_.n += 2 + words;
}

// Something in the groups going as text at the top of the stack cannot go
// so: their open records are written, and each gets the text of its
// contents so far as its own run; the innermost one's run stays open.
void AnswerWriter::to_plain() {
  std::size_t first = stack_.size() - 1;
  while (stack_[first - 1].open_at != kPlain) --first;
  run_end_ = stack_[first - 1].it - 1;
  end_run(stack_[first].open_at);
  for (std::size_t i = first; i < stack_.size(); ++i) {
    Frame& f = stack_[i];
    out_.put(open_word(*f.group), f.group->span().lo);
    start_run(f.begin, f.open_at + 2);
    f.open_at = kPlain;
    if (i + 1 == stack_.size()) {
      run_end_ = f.it;
    } else {
      run_end_ = f.it - 1;
      end_run(stack_[i + 1].open_at);
    }
  }
}

void AnswerWriter::put_reuse_or_leaf(const Tree& tree, std::size_t kind) {
  lang::Span span;
  lang::Str text;
  std::uint32_t word;
  if (kind == kIdentTree) {
    const lang::Ident* id = tree.ident();
    span = id->span();
    text = id->text();
    word = kIdent;
  } else if (kind == kPunctTree) {
    const lang::Punct* p = tree.punct();
    span = p->span();
    word = punct_word(*p);
  } else {
    span = tree.literal()->span();
    text = tree.literal()->text();
    word = kLiteral;
  }
  if (span.lo == span.hi && span.lo < leaf_count_) {
    const InputLeaf& leaf = leaves_[span.lo];
    if (leaf.word == word && lang::Str(leaf.text, leaf.len) == text) return out_.put(kReuse, leaf.index);
  }
  put_leaf(out_, tree);
}

Words AnswerWriter::write(const lang::TokenStream& output) {
  stack_.push_back({output.begin(), output.end(), output.begin(), nullptr, kPlain});
  Frame* top = &stack_.back();
  // The top frame's place and kind, kept here: its `it` is stored back
  // only where a frame is pushed or the frames are read (to_plain).
  const Tree* it = top->it;
  const Tree* end = top->end;
  bool as_text = false;
  const auto enter = [&](Frame* frame) {
    top = frame;
    it = frame->it;
    end = frame->end;
    as_text = frame->open_at != kPlain;
  };
  for (;;) {
    if (it == end) {
      if (as_text) {
        const lang::Group* g = top->group;
        // Everything in it went as text: a permanent group's contents keep theirs.
        if (g->is_permanent() && !find_group_text(&g->stream()))
          keep_group_text(&g->stream(), text_ + top->open_at + 2, text_end_ - top->open_at - 2);
        text_pair(kCloses[static_cast<int>(g->delimiter())], ' ');
        stack_.pop_back();
        enter(&stack_.back());
        if (!as_text) run_end_ = it;
        continue;
      }
      flush();
      stack_.pop_back();
      if (stack_.empty()) break;
      enter(&stack_.back());
      out_.put(kClose);
      continue;
    }
    const std::size_t kind = it->variant().index();
    if (kind == kGroupTree) {
      const lang::Group* g = it->group();
      const lang::TokenStream& inner = g->stream();
      std::size_t open_at = kPlain;
      if (call_site_group(*g)) {
        if (!in_run_) start_run(it, text_end_);
        if (const GroupText* known = g->is_permanent() ? find_group_text(&inner) : nullptr) {
          // Goes as text as it did before: the text is copied, not walked.
          char* p = text_room(known->len + 4);
          p[0] = kOpens[static_cast<int>(g->delimiter())];
          p[1] = ' ';
          std::memcpy(p + 2, known->text, known->len);
          p[known->len + 2] = kCloses[static_cast<int>(g->delimiter())];
          p[known->len + 3] = ' ';
          text_end_ += known->len + 4;
          ++it;
          if (!as_text) run_end_ = it;
          continue;
        }
        open_at = text_end_;
        text_pair(kOpens[static_cast<int>(g->delimiter())], ' ');
      } else {
        if (as_text) {
          top->it = it;
          to_plain();
        }
        flush();
        out_.put(open_word(*g), g->span().lo);
      }
      top->it = it + 1;
      stack_.push_back({inner.begin(), inner.end(), inner.begin(), g, open_at});
      enter(&stack_.back());
      continue;
    }
    const std::size_t text_at = text_end_;
    if (const std::size_t n = text_leaves(it, end, kind)) {
      if (!in_run_) start_run(it, text_at);
      it += n;
      if (!as_text) run_end_ = it;
      continue;
    }
    if (as_text) {
      top->it = it;
      to_plain();  // every frame from the top down to a plain one is plain now
      as_text = false;
    }
    ++it;
    flush();
    put_reuse_or_leaf(it[-1], kind);
  }
  return out_.finish();
}

// A group being read: its delimiter, its first span id, and where its
// trees start among the pending ones.
struct OpenGroup {
  lang::Delimiter delimiter;
  std::uint32_t id;
  std::size_t first;
};

// The trees read so far of the root and of every open group, one after
// another, kept inline up to a common item's size. A closing group's trees
// move by their bytes into storage of their exact size (and a place for
// the group's own record): no stream regrows, and none is reserved at a
// guess.
class PendingTrees {
 public:
  PendingTrees() = default;
  PendingTrees(const PendingTrees&) = delete;
  PendingTrees& operator=(const PendingTrees&) = delete;
  ~PendingTrees() {
    for (std::size_t i = 0; i < n_; ++i) data_[i].~TokenTree();
    if (data_ != inline_trees()) ::operator delete(static_cast<void*>(data_));
  }

  std::size_t size() const { return n_; }
  template <class T>
  void push(T&& token) {
    if (n_ == cap_) grow();
    ::new (static_cast<void*>(data_ + n_)) lang::TokenTree(static_cast<T&&>(token));
    ++n_;
  }
  // The trees from `first` on, as a stream of their own.
  lang::TokenStream take_from(std::size_t first) {
    const std::size_t count = n_ - first;
    lang::TokenStream stream;
    stream.reserve(count + 1);
    stream.append_unshared(data_ + first, count);  // moved: the pending ones are forgotten
    n_ = first;
    return stream;
  }

 private:
  static constexpr std::size_t kInline = 64;
  lang::TokenTree* inline_trees() { return reinterpret_cast<lang::TokenTree*>(inline_); }
  void grow();

  alignas(lang::TokenTree) unsigned char inline_[kInline * sizeof(lang::TokenTree)];
  lang::TokenTree* data_ = inline_trees();
  std::size_t n_ = 0;
  std::size_t cap_ = kInline;
};

static_assert(lang::detail::relocatable<lang::TokenTree>);

void PendingTrees::grow() {
  auto* bigger = static_cast<lang::TokenTree*>(::operator new(2 * cap_ * sizeof(lang::TokenTree)));
  std::memcpy(static_cast<void*>(bigger), static_cast<const void*>(data_), n_ * sizeof(lang::TokenTree));
  if (data_ != inline_trees()) ::operator delete(static_cast<void*>(data_));
  data_ = bigger;
  cap_ *= 2;
}

// The most entries the table of an input's leaves can take: a record of
// one word takes at most three ids (a group's open record), and id 0 one.
std::size_t most_leaves(std::size_t wire_size) { return wire_size / 4 * 3 + 1; }

// The table of the input's leaves, on the stack for a common item.
class LeafTable {
 public:
  explicit LeafTable(std::size_t most)
      : data_(most <= kHere ? reinterpret_cast<InputLeaf*>(here_)
                            : static_cast<InputLeaf*>(::operator new(most * sizeof(InputLeaf)))) {}
  LeafTable(const LeafTable&) = delete;
  LeafTable& operator=(const LeafTable&) = delete;
  ~LeafTable() {
    if (data_ != reinterpret_cast<InputLeaf*>(here_)) ::operator delete(static_cast<void*>(data_));
  }
  InputLeaf* data() { return data_; }

 private:
  static constexpr std::size_t kHere = 256;
  alignas(InputLeaf) unsigned char here_[kHere * sizeof(InputLeaf)];
  InputLeaf* data_;
};

static_assert(lang::detail::trivially_copyable<InputLeaf>);

// Reads the input; with `leaves` (room for most_leaves entries), also the
// table of its leaf tokens by span id, whose entries it counts in `*count`.
lang::TokenStream decode(lang::Str wire, InputLeaf* leaves, std::size_t* count) {
  Reader in(wire);
  OpenGroup small_stack[16];
  lang::Vec<OpenGroup> big_stack;  // past 16 deep
  std::size_t depth = 0;
  PendingTrees trees;
  std::uint32_t next_id = 1;  // 0 is the call site
  std::uint32_t leaf_index = 0;
  InputLeaf* next_leaf = leaves;
  if (leaves) *next_leaf++ = InputLeaf{};
  auto add_leaf = [&](std::uint32_t word, lang::Str text) {
    if (leaves) *next_leaf++ = {text.data(), static_cast<std::uint32_t>(text.size()), word, leaf_index};
    ++leaf_index;
  };
  while (!in.done()) {
    const std::uint32_t word = in.word();
    switch (word & 0xff) {
      case kIdent: {
        const lang::Span span = lang::Span::of_id(next_id++);
        const lang::Str text = in.text();
        trees.push(lang::Ident(text, span));
        add_leaf(kIdent, text);
        break;
      }
      case kPunct: {
        const char ch = static_cast<char>(word >> 8);
        const std::uint32_t spacing = word >> 16;
        if (spacing > 1) in.fail("bad spacing");
        trees.push(lang::Punct(ch, spacing ? lang::Spacing::Joint : lang::Spacing::Alone,
                               lang::Span::of_id(next_id++)));
        add_leaf(word, {});
        break;
      }
      case kLiteral: {
        const lang::Span span = lang::Span::of_id(next_id++);
        const lang::Str text = in.text();
        trees.push(lang::Literal(text, span));
        add_leaf(kLiteral, text);
        break;
      }
      case kOpen: {
        const std::uint32_t d = word >> 8;
        if (d > static_cast<std::uint8_t>(lang::Delimiter::None)) in.fail("bad delimiter");
        const OpenGroup open{static_cast<lang::Delimiter>(d), next_id, trees.size()};
        if (depth < 16) {
          small_stack[depth] = open;
        } else {
          big_stack.push_back(open);
        }
        ++depth;
        next_id += 3;
        if (leaves) {
          for (int k = 0; k < 3; ++k) *next_leaf++ = InputLeaf{};
        }
        break;
      }
      case kClose: {
        if (depth == 0) in.fail("unbalanced group close");
        --depth;
        OpenGroup g;
        if (depth < 16) {
          g = small_stack[depth];
        } else {
          g = big_stack.back();
          big_stack.pop_back();
        }
        trees.push(lang::Group(g.delimiter, trees.take_from(g.first), lang::Span::of_id(g.id),
                               lang::Span::of_id(g.id + 1), lang::Span::of_id(g.id + 2)));
        break;
      }
      default:
        in.fail("unknown record kind");
    }
    // Ids must fit the answer's words; the bridge checks its side too.
    if (next_id > 0xfffffff0u) in.fail("too many tokens");
  }
  if (depth != 0) in.fail("unclosed group");
  if (leaves) *count = static_cast<std::size_t>(next_leaf - leaves);
  return trees.take_from(0);
}

}  // namespace

lang::String encode_input(const lang::TokenStream& stream) {
  struct Input final : TreeVisitor {
    Writer out{256};
    void open(const lang::Group& g) override { out.put(open_word(g)); }
    void leaf(const lang::TokenTree& tree) override {
      if (const lang::Ident* id = tree.ident()) {
        out.put(kIdent);
        out.put_text(id->text());
      } else if (const lang::Punct* p = tree.punct()) {
        out.put(punct_word(*p));
      } else {
        out.put(kLiteral);
        out.put_text(tree.literal()->text());
      }
    }
    void close() override { out.put(kClose); }
  } input;
  walk(stream, input);
  return lang::String(reinterpret_cast<const char*>(input.out.buf.data()), input.out.n * 4);
}

Words encode_plain(const lang::TokenStream& output) {
  Writer out(256);
  PlainRecords plain(out);
  walk(output, plain);
  return out.finish();
}

Words encode_answer(const lang::TokenStream& output, const lang::TokenStream& input, std::size_t shortest_text) {
  const lang::Vec<InputLeaf> leaves = leaves_by_id(input);
  return AnswerWriter(leaves.data(), leaves.size(), shortest_text).write(output);
}

lang::TokenStream decode_input(lang::Str wire) { return decode(wire, nullptr, nullptr); }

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
  // The words' own storage is handed over: no block of its own to say
  // who owns it.
  std::uint32_t* data = words.release();
  *out = {reinterpret_cast<const std::uint8_t*>(data), bytes, data};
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
      LeafTable leaves(plain ? 0 : most_leaves(input.size()));
      std::size_t leaf_count = 0;
      const lang::TokenStream tokens = decode(input, plain ? nullptr : leaves.data(), &leaf_count);
      result = plain ? encode_plain(entry(tokens))
                     : AnswerWriter(leaves.data(), leaf_count, kShortestText).write(entry(tokens));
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
  quenzel::lang::detail::vec_free(buffer->owner);
  *buffer = {nullptr, 0, nullptr};
}
