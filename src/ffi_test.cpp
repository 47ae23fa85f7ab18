#include "src/ffi.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "lang/lexer.hpp"
#include "lang/panic.hpp"
#include "lang/vec.hpp"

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

// Kinds, texts, spacing, delimiters and every span id, recursively. As the
// compiler gets an answer (`as_built`), a span is its first id and a group's
// delimiters have the group's span, so only those are compared.
void expect_identical(const TokenStream& a, const TokenStream& b, bool as_built = false) {
  // A failed ASSERT leaves only the current call of this recursive helper, so after a mismatch
  // inside a group the tokens behind that group are still compared.
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    const TokenTree& x = a[i];
    const TokenTree& y = b[i];
    // Has to be fatal: the branches below choose the kind from x alone and then dereference the
    // same accessor of y.
    ASSERT_EQ(x.variant().index(), y.variant().index()) << "token " << i;
    if (as_built) {
      // An expected Span{4, 5} therefore matches a rebuilt token whose span starts at id 4.
      EXPECT_EQ(x.span().lo, y.span().lo) << "token " << i;
    } else {
      EXPECT_EQ(x.span(), y.span()) << "token " << i;
    }
    if (const Group* g = x.group()) {
      EXPECT_EQ(g->delimiter(), y.group()->delimiter());
      if (!as_built) {
        EXPECT_EQ(g->span_open(), y.group()->span_open());
        EXPECT_EQ(g->span_close(), y.group()->span_close());
      }
      expect_identical(g->stream(), y.group()->stream(), as_built);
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
  // The ids differ from those numbered() assigns: `doc` has 3 here and 5 there, since `#` takes 1
  // and the bracket group 2 to 4. Comparing after a round trip thus shows that ids come from token
  // order, not from the encoded stream.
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

// The tokens with the span ids the bridge gives them: in order, from 1, a
// group taking three (its whole span and its delimiters').
TokenStream numbered(const TokenStream& stream, std::uint32_t& next) {
  TokenStream out;
  for (const TokenTree& t : stream) {
    if (const Group* g = t.group()) {
      // The group reserves its ids before its content is numbered: met at next = 2, it gets 2, 3
      // and 4, and its first child 5. Holding the first id in a constant also makes the evaluation
      // order of the arguments below irrelevant, as the nested call changes next.
      const std::uint32_t id = next;
      next += 3;
      out.push(Group(g->delimiter(), numbered(g->stream(), next), Span::of_id(id), Span::of_id(id + 1),
                     Span::of_id(id + 2)));
    } else if (const Ident* i = t.ident()) {
      out.push(Ident(i->text(), Span::of_id(next++)));
    } else if (const Punct* p = t.punct()) {
      out.push(Punct(p->ch(), p->spacing(), Span::of_id(next++)));
    } else {
      out.push(Literal(t.literal()->text(), Span::of_id(next++)));
    }
  }
  return out;
}

TEST(Wire, InputKeepsEveryTokenAndNumbersTheSpans) {
  std::uint32_t next = 1;
  const TokenStream expected = numbered(sample(), next);
  expect_identical(decode_input(encode_input(sample())), expected);
  EXPECT_EQ(next, 32u);
  EXPECT_TRUE(decode_input(encode_input(TokenStream{})).empty());
  // More trees at once than are kept inline while reading, at the top
  // and inside a group, around a group of the sample.
  TokenStream wide, inner;
  for (int i = 0; i < 150; ++i) inner.push(i % 2 ? TokenTree(Punct(',', Spacing::Alone)) : TokenTree(Ident("a")));
  for (int i = 0; i < 100; ++i) wide.push(Ident(std::string(i % 40 + 1, 'w')));
  wide.push(Group(Delimiter::Bracket, inner));
  wide.push(Group(Delimiter::Brace, sample()));
  for (int i = 0; i < 100; ++i) wide.push(Literal("1"));
  next = 1;
  expect_identical(decode_input(encode_input(wide)), numbered(wide, next));
}

TEST(Wire, DeepNestingNeedsNoRecursion) {
  TokenStream stream{Ident("x")};
  // Each pass wraps the whole stream so far in one more group, which leaves x under 20000
  // parentheses.
  for (int i = 0; i < 20000; ++i) stream = TokenStream{Group(Delimiter::Parenthesis, std::move(stream))};
  TokenStream back = decode_input(encode_input(stream));
  // Only the outermost token is examined, because expect_identical would itself recurse 20000
  // levels deep.
  ASSERT_EQ(back.size(), 1u);
  EXPECT_TRUE(back[0].is_group());
  EXPECT_FALSE(encode_plain(stream).empty());
}

// Lays the words out as raw bytes in the host's byte order and checks nothing, so a test can hand
// the decoder records of its own making.
std::string words(std::initializer_list<std::uint32_t> ws) {
  std::string out;
  for (std::uint32_t w : ws) out.append(reinterpret_cast<const char*>(&w), 4);
  return out;
}

TEST(Wire, MalformedBuffersAreRefused) {
  const std::string good = encode_input(sample());
  const std::string ident = encode_input(TokenStream{Ident("abcdef")});
  const std::string group = encode_input(TokenStream{Group(Delimiter::Brace, {})});
  const std::string cases[] = {
      good.substr(0, good.size() - 1),        // not whole words
      ident.substr(0, ident.size() - 4),      // text cut short
      words({0}),                             // identifier without its length
      words({9}),                             // unknown kind
      group.substr(0, group.size() - 4),      // group never closed
      words({4}),                             // close without open
      words({3 | 7 << 8}),                    // delimiter out of range
      words({0, 0}),                          // identifier with no text
      words({1 | '+' << 8 | 2 << 16}),        // spacing out of range
  };
  for (const std::string& wire : cases) EXPECT_THROW(decode_input(wire), MalformedBuffer) << wire.size();
  // A fault after many trees, some in open groups: what was read is freed.
  TokenStream many;
  for (int i = 0; i < 200; ++i) many.push(Ident(std::string(i % 40 + 1, 'm')));
  std::string open_then_bad = encode_input(many) + encode_input(TokenStream{Group(Delimiter::Brace, many)});
  open_then_bad.resize(open_then_bad.size() - 4);
  EXPECT_THROW(decode_input(open_then_bad + words({9})), MalformedBuffer);
}

struct Outcome {
  std::int32_t status;
  std::string bytes;
};

// Copies the answer into a string before the release, because the bytes belong to the buffer's
// owner. It also checks on each call that quenzel_free resets both pointers.
Outcome call(EntryFunction entry, const TokenStream& input, std::string_view name = "Test") {
  QuenzelBuffer out{};
  std::int32_t status = run(entry, name, encode_input(input), &out);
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

Rebuilt rebuild(const Words& wire, const TokenStream& input) {
  // The input's leaf tokens in order, as references name them.
  lang::Vec<const TokenTree*> leaves;
  lang::Vec<std::pair<const TokenStream*, std::size_t>> todo{{&input, 0}};
  while (!todo.empty()) {
    auto& [s, next] = todo.back();
    if (next == s->size()) {
      todo.pop_back();
      continue;
    }
    const TokenTree& t = (*s)[next++];
    if (const Group* g = t.group()) {
      todo.push_back({&g->stream(), 0});
    } else {
      leaves.push_back(&t);
    }
  }
  std::size_t pos = 0;
  auto word = [&] { return wire.at(pos++); };
  auto text = [&] {
    const std::uint32_t len = word();
    EXPECT_LE(pos * 4 + len, wire.size() * 4);
    std::string t(reinterpret_cast<const char*>(wire.data() + pos), len);
    pos += (len + 3) / 4;
    return t;
  };
  Rebuilt out;
  struct Open {
    Delimiter delimiter;
    Span span;
    TokenStream outer;
  };
  lang::Vec<Open> opens;
  TokenStream current;
  while (pos < wire.size()) {
    const std::uint32_t w = word();
    switch (w & 0xff) {
      case 0: {
        const Span span = Span::of_id(word());
        current.push(Ident((w >> 8 == 1 ? "r#" : "") + text(), span));
        ++out.plain;
        break;
      }
      case 1:
        current.push(Punct(static_cast<char>(w >> 8), w >> 16 ? Spacing::Joint : Spacing::Alone, Span::of_id(word())));
        ++out.plain;
        break;
      case 2: {
        const Span span = Span::of_id(word());
        const std::string t = text();
        current.push(Literal(t, span));
        ++out.plain;
        break;
      }
      case 3:
        opens.push_back({static_cast<Delimiter>(w >> 8), Span::of_id(word()), std::move(current)});
        current = {};
        break;
      case 4: {
        Open o = std::move(opens.back());
        opens.pop_back();
        Group g(o.delimiter, std::move(current), o.span);
        current = std::move(o.outer);
        current.push(std::move(g));
        break;
      }
      case 5:
        for (const TokenTree& t : lang::lex_call_site(text())) current.push(t);
        ++out.texts;
        break;
      case 6: {
        const std::uint32_t leaf = word();
        EXPECT_LT(leaf, leaves.size());
        if (leaf < leaves.size()) current.push(*leaves[leaf]);
        break;
      }
      default:
        ADD_FAILURE() << "unknown record kind " << w;
        return out;
    }
  }
  EXPECT_TRUE(opens.empty());
  out.tokens = std::move(current);
  return out;
}

Words as_words(const std::string& bytes) {
  Words w(bytes.size() / 4);
  // Copied rather than cast, since the bytes of a string need not be aligned for 32-bit reads.
  std::memcpy(w.data(), bytes.data(), 4 * w.size());
  return w;
}

// Input tokens: `&'a self` and `r#type: i32` with their own span ids.
TokenStream answer_input() {
  // Ids follow leaf order from 1, so a reference names the token with id n as leaf n - 1: `self`
  // has id 4 and is leaf 3.
  return {Punct('&', Spacing::Joint, Span::of_id(1)), Punct('\'', Spacing::Joint, Span::of_id(2)),
          Ident("a", Span::of_id(3)),                  Ident("self", Span::of_id(4)),
          Ident("r#type", Span::of_id(5)),             Punct(':', Spacing::Alone, Span::of_id(6)),
          Literal("-1", Span::of_id(7)),               Literal("\"x\"", Span::of_id(8))};
}

TEST(Answer, RebuildsExactlyTheOutput) {
  const TokenStream in = answer_input();
  auto cs = [](char c, Spacing s = Spacing::Alone) { return Punct(c, s); };
  const Spacing J = Spacing::Joint;
  // Texts longer than the writer's first buffer, in one stream and nested.
  TokenStream long_run, nested;
  for (int i = 0; i < 400; ++i) long_run.push(Ident("word" + std::to_string(i)));
  TokenStream long_then_input = long_run;
  long_then_input.push(Ident("self", Span::of_id(4)));
  for (int i = 0; i < 300; ++i) nested = TokenStream{Ident("f"), Group(Delimiter::Parenthesis, std::move(nested))};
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
      {"long texts", {Group(Delimiter::Brace, long_run), Ident("self", Span::of_id(4)), Group(Delimiter::Brace, nested)},
       0},
      {"characters that would touch into comments or a fence",
       {cs('/', J), cs('/'), cs('/', J), cs('*'), cs('-', J), cs('-', J), cs('-'), cs('*', J), cs('/')}, 4},
      {"negative, suffixed and escaped literals", {Literal("-1"), Literal("1u8"), Literal("\"a//b\\n\""),
        Literal("r#\"q\"#"), Literal("b'\\''"), Literal("1.5e3"), Literal("1 + 2")}, 2},
      {"string literals: simple escapes, other escapes, a bad escape, a suffix, a quote at the end",
       {Literal("\"a \\\" b\""), Literal("\"\\t\\\\ '\\'\\0\""), Literal("\"\\u{e9}\\x41\""),
        Literal("\"\\q\""), Literal("\"a\"x"), Literal("\"\\\""), Literal("\"\"")},
       2},
      {"raw, non-ASCII and `$crate` identifiers", {Ident("r#type"), Ident("\u00e9"), Ident("$crate"), Ident("x1")}, 3},
      {"invisible and nested groups", {Group(Delimiter::None, {Ident("T")}),
        Group(Delimiter::Brace, {Group(Delimiter::Parenthesis, {}), cs(';')}), cs('#'), cs('!')}, 0},
      {"call-site groups around an input token and an invisible group, each with text of its own",
       {Group(Delimiter::Brace, {Ident("a"), cs(','), Group(Delimiter::Parenthesis,
        {Ident("b"), Group(Delimiter::Bracket, {Ident("c"), Ident("self", Span::of_id(4)), Ident("d")}), Ident("e")}),
        Group(Delimiter::Parenthesis, {Ident("f"), Group(Delimiter::None, {Ident("T")}), Ident("g")})}),
        Group(Delimiter::Brace, long_then_input)},
       0},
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
    expect_identical(back.tokens, c.output, true);
    EXPECT_EQ(back.plain, c.plain);
  }
}

// Permanent groups (a template's constant ones) go as the text they gave
// the first time, copied instead of walked: the answers must not change
// from the first call to the next. Their copies with a span of the input,
// and permanent groups with what text cannot give, still go as records.
TEST(Answer, PermanentGroupsAnswerAsTheyDidTheFirstTime) {
  const TokenStream in = answer_input();
  // Permanent contents are never freed: kept for the process, as templates keep theirs.
  static const auto* constants = [] {
    auto* made = new lang::Vec<Group>;
    made->push_back(Group(Delimiter::Bracket, {Ident("allow"), Group(Delimiter::Parenthesis, {Ident("dead_code")})}));
    made->push_back(Group(Delimiter::Parenthesis, TokenStream()));
    made->push_back(Group(Delimiter::Brace, {Punct('\'', Spacing::Joint), Ident("a"), Punct('+', Spacing::Joint)}));
    made->push_back(Group(Delimiter::Bracket, {Ident("r#raw"), Punct(',', Spacing::Alone)}));
    for (const Group& g : *made) g.set_permanent(true);
    return made;
  }();
  const lang::Vec<Group>& c = *constants;
  Group moved = c[0];
  moved.set_span(Span::of_id(3));
  const TokenStream output{Punct('#', Spacing::Alone), c[0], Ident("f"), c[1], c[2], Ident("self", Span::of_id(4)),
                           Group(Delimiter::Brace, {c[0], c[3], Group(Delimiter::Bracket, TokenStream()), c[1]}),
                           moved, c[0], Punct(';', Spacing::Alone)};
  const Words first = encode_answer(output, in, 2);
  for (int i = 0; i < 2; ++i) {
    const Words again = encode_answer(output, in, 2);
    EXPECT_TRUE(again == first);
    Rebuilt back = rebuild(again, in);
    expect_identical(back.tokens, output, true);
    // The joint `+` at the end, the raw group's two, and the two of the
    // permanent group alone before it in a run too short for text.
    EXPECT_EQ(back.plain, 5u);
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
        // A derive that panics on an item has no output to encode, so the pair is skipped.
        continue;
      }
      Rebuilt back = rebuild(encode_answer(output, lexed.tokens), lexed.tokens);
      expect_identical(back.tokens, output, true);
      texts += back.texts;
    }
  }
  // Without this the test could pass with every pair skipped or no text ever written.
  EXPECT_GT(texts, 0u);
}

TEST(Door, TokensComeBackUnchanged) {
  Outcome o = call([](const TokenStream& in) { return in; }, sample());
  ASSERT_EQ(o.status, QUENZEL_TOKENS);
  std::uint32_t next = 1;
  const TokenStream input = numbered(sample(), next);
  Rebuilt back = rebuild(as_words(o.bytes), input);
  expect_identical(back.tokens, input, true);
  EXPECT_EQ(back.plain, 0u);  // every leaf token goes back as a reference
  // An input past the table of leaves kept on the stack.
  TokenStream wide;
  for (int i = 0; i < 300; ++i) wide.push(Group(Delimiter::Parenthesis, {Ident("w" + std::to_string(i))}));
  Outcome w = call([](const TokenStream& in) { return in; }, wide);
  ASSERT_EQ(w.status, QUENZEL_TOKENS);
  next = 1;
  const TokenStream wide_input = numbered(wide, next);
  Rebuilt wide_back = rebuild(as_words(w.bytes), wide_input);
  expect_identical(wide_back.tokens, wide_input, true);
  EXPECT_EQ(wide_back.plain, 0u);
}

TEST(Door, EveryFailureBecomesAPanicMessage) {
  // A lang::panic message arrives word for word, while other exceptions, even a thrown int, get
  // the internal error prefix. The name in the last message is the default one of call().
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
  // One byte is no whole word, so decoding throws before the entry runs, and run has to turn that
  // into a status. Only the 31-character prefix is compared; the decoder's own wording may change
  // freely.
  std::int32_t status = run([](const TokenStream& in) { return in; }, "Test", "\x03", &out);
  EXPECT_EQ(status, QUENZEL_PANIC);
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(out.data), out.len).substr(0, 31),
            "quenzel-derive internal error: ");
  quenzel_free(&out);
}

TEST(Door, DerivesAreFoundByTraitName) {
  QuenzelBuffer out{};
  const std::string wire = encode_input(sample());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(wire.data());
  EXPECT_EQ(quenzel_derive("Nope", 4, bytes, wire.size(), &out), QUENZEL_PANIC);
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(out.data), out.len),
            "quenzel-derive has no derive named `Nope`");
  quenzel_free(&out);
  for (const Registration& r : registrations()) {
    std::int32_t status = quenzel_derive(r.trait_name.data(), r.trait_name.size(), bytes, wire.size(), &out);
    // The sample need not suit every derive, so a panic is accepted as well; what matters is that
    // the call returns one of the two statuses.
    EXPECT_TRUE(status == QUENZEL_TOKENS || status == QUENZEL_PANIC) << r.trait_name;
    quenzel_free(&out);
  }
  quenzel_free(nullptr);
}

}  // namespace
}  // namespace quenzel::ffi
