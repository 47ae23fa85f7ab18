#include "src/ffi.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "lang/lexer.hpp"
#include "lang/panic.hpp"

namespace quenzel::ffi {
namespace {

using lang::Delimiter;
using lang::Group;
using lang::Ident;
using lang::Literal;
using lang::Punct;
using lang::Spacing;
using lang::Span;
using lang::TokenStream;
using lang::TokenTree;

// Kinds, texts, spacing, delimiters and every span id, recursively.
void expect_identical(const TokenStream& a, const TokenStream& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    const TokenTree& x = a[i];
    const TokenTree& y = b[i];
    ASSERT_EQ(x.variant().index(), y.variant().index()) << "token " << i;
    EXPECT_EQ(x.span(), y.span()) << "token " << i;
    if (const Group* g = x.group()) {
      EXPECT_EQ(g->delimiter(), y.group()->delimiter());
      EXPECT_EQ(g->span_open(), y.group()->span_open());
      EXPECT_EQ(g->span_close(), y.group()->span_close());
      expect_identical(g->stream(), y.group()->stream());
    } else if (const Punct* p = x.punct()) {
      EXPECT_EQ(p->ch(), y.punct()->ch());
      EXPECT_EQ(p->spacing(), y.punct()->spacing());
    } else if (const Ident* id = x.ident()) {
      EXPECT_EQ(id->text(), y.ident()->text());
    } else {
      EXPECT_EQ(x.literal()->text(), y.literal()->text());
    }
  }
}

// `#[doc = "a\"b"] pub struct r#S<'a>(&'a str, [u8; 0x_ff]) where ;` with its
// own span ids, a joined span and an invisible group around a generated type.
TokenStream sample() {
  TokenStream attr{Ident("doc", Span::of_id(3)), Punct('=', Spacing::Alone, Span::of_id(4)),
                   Literal("\"a\\\"b\"", Span::of_id(5))};
  TokenStream array{Ident("u8", Span::of_id(14)), Punct(';', Spacing::Alone, Span::of_id(15)),
                    Literal("0x_ff", Span::of_id(16))};
  TokenStream fields{Punct('&', Spacing::Alone, Span::of_id(10)), Punct('\'', Spacing::Joint, Span::of_id(11)),
                     Ident("a", Span::of_id(12)), Punct(',', Spacing::Alone, Span::of_id(13)),
                     Group(Delimiter::Bracket, array, Span::of_id(17), Span::of_id(18), Span::of_id(19)),
                     Group(Delimiter::None, TokenStream{Ident("T")}, Span{20, 22})};
  return {
      Punct('#', Spacing::Alone, Span::of_id(1)),
      Group(Delimiter::Bracket, attr, Span::of_id(2), Span::of_id(6), Span::of_id(7)),
      Ident("pub", Span::of_id(8)),
      Ident("r#S", Span::of_id(9)),
      Group(Delimiter::Parenthesis, fields, Span::of_id(23), Span::of_id(24), Span::of_id(25)),
      Group(Delimiter::Brace, {}, Span{26, 28}),
      Ident("where"),
      Punct(';', Spacing::Alone),
  };
}

TEST(Wire, RoundTripKeepsEveryTokenAndSpan) {
  TokenStream input = sample();
  expect_identical(decode(encode(input)), input);
  EXPECT_TRUE(decode(encode(TokenStream{})).empty());
}

TEST(Wire, DeepNestingNeedsNoRecursion) {
  TokenStream stream{Ident("x")};
  for (int i = 0; i < 20000; ++i) stream = TokenStream{Group(Delimiter::Parenthesis, std::move(stream))};
  TokenStream back = decode(encode(stream));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_TRUE(back[0].is_group());
}

TEST(Wire, MalformedBuffersAreRefused) {
  const std::string good = encode(sample());
  const std::string group = encode(TokenStream{Group(Delimiter::Brace, {})});
  const std::string cases[] = {
      good.substr(0, good.size() - 1),       // truncated
      good.substr(0, 5),                     // cut inside a span
      std::string(1, '\x09'),                // unknown kind
      group.substr(0, group.size() - 1),     // group never closed
      std::string(1, '\x04'),                // close without open
      group.substr(0, 1) + '\x07' + group.substr(2),  // delimiter out of range
      std::string("\x00\0\0\0\0\0\0\0\0\0\0\0\0", 13),  // identifier with no text
  };
  for (const std::string& wire : cases) EXPECT_THROW(decode(wire), std::invalid_argument) << wire.size();
}

TEST(Wire, SpacingByteIsChecked) {
  std::string wire = encode(TokenStream{Punct('+', Spacing::Joint)});
  wire.back() = 2;
  EXPECT_THROW(decode(wire), std::invalid_argument);
}

struct Outcome {
  std::int32_t status;
  std::string bytes;
};

Outcome call(EntryFunction entry, const TokenStream& input, std::string_view name = "Test") {
  QuenzelBuffer out{};
  std::int32_t status = run(entry, name, encode(input), &out);
  Outcome o{status, std::string(reinterpret_cast<const char*>(out.data), out.len)};
  quenzel_free(&out);
  EXPECT_EQ(out.data, nullptr);
  EXPECT_EQ(out.owner, nullptr);
  return o;
}

// What the bridge makes of an answer: texts lexed, references resolved to
// the input's tokens, plain records decoded. `plain` counts the leaf tokens
// that came as plain records, `texts` the texts.
struct Rebuilt {
  TokenStream tokens;
  std::size_t plain = 0, texts = 0;
};

Rebuilt rebuild(std::string_view wire, const TokenStream& input) {
  std::vector<const TokenTree*> by_id;
  std::vector<const TokenStream*> todo{&input};
  while (!todo.empty()) {
    const TokenStream* s = todo.back();
    todo.pop_back();
    for (const TokenTree& t : *s) {
      if (t.group()) {
        todo.push_back(&t.group()->stream());
        continue;
      }
      if (by_id.size() <= t.span().lo) by_id.resize(t.span().lo + 1);
      by_id[t.span().lo] = &t;
    }
  }
  std::size_t pos = 0;
  auto u32_at = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t{static_cast<std::uint8_t>(wire.at(at + i))} << (8 * i);
    return v;
  };
  auto u32 = [&] {
    std::uint32_t v = u32_at(pos);
    pos += 4;
    return v;
  };
  Rebuilt out;
  struct Open {
    Delimiter delimiter;
    Span span, open, close;
    TokenStream outer;
  };
  std::vector<Open> opens;
  TokenStream current;
  while (pos < wire.size()) {
    const std::size_t at = pos;
    switch (wire[pos++]) {
      case 5: {
        std::uint32_t len = u32();
        for (const TokenTree& t : lang::lex_call_site(wire.substr(pos, len))) current.push(t);
        pos += len;
        ++out.texts;
        break;
      }
      case 6: {
        std::uint32_t id = u32();
        EXPECT_TRUE(id < by_id.size() && by_id[id]) << id;
        if (id < by_id.size() && by_id[id]) current.push(*by_id[id]);
        break;
      }
      case 3: {
        auto d = static_cast<Delimiter>(wire[pos++]);
        Span span{u32(), u32()}, open{u32(), u32()}, close{u32(), u32()};
        opens.push_back({d, span, open, close, std::move(current)});
        current = {};
        break;
      }
      case 4: {
        Open o = std::move(opens.back());
        opens.pop_back();
        Group g(o.delimiter, std::move(current), o.span, o.open, o.close);
        current = std::move(o.outer);
        current.push(std::move(g));
        break;
      }
      default: {
        // A plain leaf record, decoded on its own.
        pos = at + 9 + (wire[at] == 1 ? 2 : 4 + u32_at(at + 9));
        for (const TokenTree& t : decode(wire.substr(at, pos - at))) current.push(t);
        ++out.plain;
        break;
      }
    }
  }
  EXPECT_TRUE(opens.empty());
  out.tokens = std::move(current);
  return out;
}

// Input tokens: `&'a self` and `r#type: i32` with their own span ids.
TokenStream answer_input() {
  return {Punct('&', Spacing::Joint, Span::of_id(1)), Punct('\'', Spacing::Joint, Span::of_id(2)),
          Ident("a", Span::of_id(3)),                  Ident("self", Span::of_id(4)),
          Ident("r#type", Span::of_id(5)),             Punct(':', Spacing::Alone, Span::of_id(6)),
          Literal("-1", Span::of_id(7)),               Literal("\"x\"", Span::of_id(8))};
}

TEST(Answer, RebuildsExactlyTheOutput) {
  const TokenStream in = answer_input();
  auto cs = [](char c, Spacing s = Spacing::Alone) { return Punct(c, s); };
  const Spacing J = Spacing::Joint;
  struct Case {
    const char* what;
    TokenStream output;
    std::size_t plain;  // leaf tokens that must come as plain records
  } cases[] = {
      {"joint characters before an identifier, a lifetime, a group and the end",
       {cs('&', J), Ident("self"), cs('&', J), cs('\'', J), Ident("a"), cs('#', J),
        Group(Delimiter::Bracket, {Ident("x")}), cs('+', J)},
       4},
      {"lifetimes and chains that text gives back", {cs('&'), cs('\'', J), Ident("a"), cs(':', J), cs(':'),
        cs('.', J), cs('.', J), cs('='), cs('#', J), cs('!'), Ident("_")}, 0},
      {"a quote alone, and a lifetime of a raw name", {cs('\''), cs('\'', J), Ident("r#a")}, 3},
      {"characters that would touch into comments or a fence",
       {cs('/', J), cs('/'), cs('/', J), cs('*'), cs('-', J), cs('-', J), cs('-'), cs('*', J), cs('/')}, 4},
      {"negative, suffixed and escaped literals", {Literal("-1"), Literal("1u8"), Literal("\"a//b\\n\""),
        Literal("r#\"q\"#"), Literal("b'\\''"), Literal("1.5e3"), Literal("1 + 2")}, 2},
      {"raw, non-ASCII and `$crate` identifiers", {Ident("r#type"), Ident("\u00e9"), Ident("$crate"), Ident("x1")}, 3},
      {"invisible and nested groups", {Group(Delimiter::None, {Ident("T")}),
        Group(Delimiter::Brace, {Group(Delimiter::Parenthesis, {}), cs(';')}), cs('#'), cs('!')}, 0},
      {"input tokens as they came, changed, and in a call-site group",
       {Punct('&', J, Span::of_id(1)), Punct('\'', J, Span::of_id(2)), Ident("a", Span::of_id(3)),
        Punct('&', Spacing::Alone, Span::of_id(1)), Ident("b", Span::of_id(3)), Literal("-1", Span::of_id(7)),
        Group(Delimiter::Parenthesis, {Ident("r#type", Span::of_id(5)), cs(':'), Literal("\"x\"", Span::of_id(8))}),
        Ident("self", Span{4, 5}), Ident("self", Span::of_id(4))},
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rebuilt back = rebuild(encode_answer(c.output, in, 1), in);
    expect_identical(back.tokens, c.output);
    EXPECT_EQ(back.plain, c.plain);
  }
}

// Every derive's real answers, errors included, on items with the tokens
// that are easy to get wrong.
TEST(Answer, EveryDeriveRebuildsToItsOutput) {
  const char* items[] = {
      ("/// Docs.\n#[derive(Debug)]\npub struct r#Point<'a, T: Copy + 'a = i32> where T: ::core::fmt::Debug {\n"
       "    pub r#type: &'a T,\n    #[from]\n    y: [u8; -1i8 as usize],\n}"),
      "struct Unit;",
      "enum E<'a> { A(&'a str), #[as_ref] B { x: i32 }, C }",
      "union U { a: u32, b: f32 }",
  };
  std::size_t texts = 0;
  for (const char* item : items) {
    lang::LexResult lexed = lang::lex(item);
    ASSERT_FALSE(lexed.error) << item;
    for (const Registration& r : registrations()) {
      SCOPED_TRACE(std::string(r.trait_name) + " on " + item);
      TokenStream output;
      try {
        output = r.entry(lexed.tokens);
      } catch (const lang::Panic&) {
        continue;
      }
      Rebuilt back = rebuild(encode_answer(output, lexed.tokens), lexed.tokens);
      expect_identical(back.tokens, output);
      texts += back.texts;
    }
  }
  EXPECT_GT(texts, 0u);
}

TEST(Door, TokensComeBackUnchanged) {
  Outcome o = call([](const TokenStream& in) { return in; }, sample());
  ASSERT_EQ(o.status, QUENZEL_TOKENS);
  Rebuilt back = rebuild(o.bytes, sample());
  expect_identical(back.tokens, sample());
  EXPECT_EQ(back.plain, 3u);  // the input's tokens go back as references, bar the call-site `T`, `where`, `;`
}

TEST(Door, EveryFailureBecomesAPanicMessage) {
  struct Case {
    EntryFunction entry;
    std::string message;
  } cases[] = {
      {[](const TokenStream&) -> TokenStream { lang::panic("Only structs can derive a constructor"); },
       "Only structs can derive a constructor"},
      {[](const TokenStream&) -> TokenStream { throw std::logic_error("bad template"); },
       "quenzel-derive internal error: bad template"},
      {[](const TokenStream&) -> TokenStream { throw 42; }, "quenzel-derive internal error: unknown exception"},
      {nullptr, "quenzel-derive has no derive named `Test`"},
  };
  for (const Case& c : cases) {
    Outcome o = call(c.entry, sample());
    EXPECT_EQ(o.status, QUENZEL_PANIC);
    EXPECT_EQ(o.bytes, c.message);
  }
}

TEST(Door, MalformedInputIsAnInternalError) {
  QuenzelBuffer out{};
  std::int32_t status = run([](const TokenStream& in) { return in; }, "Test", "\x03", &out);
  EXPECT_EQ(status, QUENZEL_PANIC);
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(out.data), out.len).substr(0, 31),
            "quenzel-derive internal error: ");
  quenzel_free(&out);
}

TEST(Door, DerivesAreFoundByTraitName) {
  QuenzelBuffer out{};
  const std::string wire = encode(sample());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(wire.data());
  EXPECT_EQ(quenzel_derive("Nope", 4, bytes, wire.size(), &out), QUENZEL_PANIC);
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(out.data), out.len),
            "quenzel-derive has no derive named `Nope`");
  quenzel_free(&out);
  for (const Registration& r : registrations()) {
    std::int32_t status = quenzel_derive(r.trait_name.data(), r.trait_name.size(), bytes, wire.size(), &out);
    EXPECT_TRUE(status == QUENZEL_TOKENS || status == QUENZEL_PANIC) << r.trait_name;
    quenzel_free(&out);
  }
  quenzel_free(nullptr);
}

}  // namespace
}  // namespace quenzel::ffi
