#include "src/ffi.hpp"

#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "lang/panic.hpp"
#include "src/lib.hpp"

namespace quenzel::ffi {

namespace {

enum Tag : std::uint8_t { kIdent = 0, kPunct = 1, kLiteral = 2, kOpen = 3, kClose = 4 };

void put_u32(std::string& out, std::uint32_t v) {
  const char bytes[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                         static_cast<char>(v >> 24)};
  out.append(bytes, 4);
}

void put_span(std::string& out, lang::Span span) {
  put_u32(out, span.lo);
  put_u32(out, span.hi);
}

void put_text(std::string& out, const std::string& text) {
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
    throw std::invalid_argument("malformed token buffer at byte " + std::to_string(pos_) + ": " + what);
  }

 private:
  void need(std::size_t n) const {
    if (wire_.size() - pos_ < n) fail("truncated record");
  }

  std::string_view wire_;
  std::size_t pos_ = 0;
};

// A group being read: its delimiter and spans, and the tokens so far.
struct OpenGroup {
  lang::Delimiter delimiter;
  lang::Span span, open, close;
  lang::TokenStream stream;
};

}  // namespace

// Walks with an explicit stack, so deeply nested input cannot overflow the
// call stack.
std::string encode(const lang::TokenStream& stream) {
  std::string out;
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
      out.push_back(static_cast<char>(kOpen));
      out.push_back(static_cast<char>(g->delimiter()));
      put_span(out, g->span());
      put_span(out, g->span_open());
      put_span(out, g->span_close());
      stack.push_back({&g->stream(), 0});  // invalidates `top`
    } else if (const lang::Ident* id = tree.ident()) {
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
                 QuenzelBuffer* out) noexcept {
  std::string result;
  std::int32_t status = QUENZEL_TOKENS;
  // Building a message can itself fail to allocate; the outer handler
  // keeps that from escaping too.
  try {
    try {
      if (!entry) throw lang::Panic("quenzel-derive has no derive named `" + std::string(trait_name) + "`");
      result = encode(entry(decode(input)));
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

extern "C" std::int32_t quenzel_derive(const char* name, std::size_t name_len, const std::uint8_t* input,
                                       std::size_t input_len, QuenzelBuffer* out) noexcept {
  std::string_view trait_name(name, name_len);
  const quenzel::Registration* row = quenzel::find_registration(trait_name);
  return quenzel::ffi::run(row ? row->entry : nullptr, trait_name,
                           {reinterpret_cast<const char*>(input), input_len}, out);
}

extern "C" void quenzel_free(QuenzelBuffer* buffer) noexcept {
  if (!buffer) return;
  delete static_cast<std::string*>(buffer->owner);
  *buffer = {nullptr, 0, nullptr};
}
