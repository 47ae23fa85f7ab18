#include "src/ffi.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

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

TEST(Door, TokensComeBackUnchanged) {
  Outcome o = call([](const TokenStream& in) { return in; }, sample());
  ASSERT_EQ(o.status, QUENZEL_TOKENS);
  expect_identical(decode(o.bytes), sample());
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
