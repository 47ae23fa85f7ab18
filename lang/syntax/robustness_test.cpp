// The lexer and parse_item on broken forms of real-looking items: cut at
// every token (as text and as token trees), and garbled in fixed ways at
// every position. Each call must return a value or an error; an item that
// parses still prints back exactly what it was read from.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "lang/lexer.hpp"
#include "lang/syntax/syntax.hpp"
#include "lang/syntax/testing.hpp"
#include "lang/vec.hpp"

namespace quenzel::lang {
namespace {

constexpr std::string_view kItems[] = {
    R"rust(/// Settings read from the environment.
#[derive(Debug, Clone)]
#[non_exhaustive]
pub(crate) struct Settings<'a, T: ?Sized + 'a, const N: usize = 4>
where
    T: AsRef<[u8]> + for<'b> Fn(&'b str) -> Option<&'b T>,
    [u8; N]: Default,
{
    pub name: &'a str,
    #[allow(dead_code)] pub(in crate::config) paths: Vec<std::path::PathBuf>,
    r#type: <T as Iterator>::Item,
    callback: Box<dyn FnMut(u32) -> Result<(), Box<dyn std::error::Error + Send + 'static>> + Send>,
    raw: unsafe extern "C" fn(*mut u8, usize) -> i32,
    table: [(u8, char); N * 2 + { 1 }],
    _marker: core::marker::PhantomData<fn() -> T>,
})rust",
    R"rust(#[repr(u8)]
#[derive(Copy, Clone, PartialEq, Eq)]
pub enum Token<'src, L = Span> where L: Copy {
    /// End of input.
    Eof = 0,
    Ident(&'src str, L) = 1 << 2,
    Number { value: f64, suffix: Option<&'src str>, at: L } = b'n' as isize,
    #[doc = r#"a "raw" string"#] Raw((), [u8; 0]),
    Group(Box<Token<'src, L>>,),
})rust",
    R"rust(pub struct Wrapper<T>(pub T, pub(super) core::marker::PhantomData<*const T>) where T: Clone;)rust",
    R"rust(#[repr(C)]
union Bits<T: Copy> { int: u64, float: f64, raw: core::mem::ManuallyDrop<[T; 2]> })rust",
    R"rust(struct Callbacks {
    on_start: Option<impl Fn() + Send>,
    on_item: &'static (dyn for<'x> Fn(&'x [u8]) -> usize + Sync),
    on_end: fn(u32, ...) -> !,
    map: std::collections::HashMap<String, Vec<Box<dyn Fn(i32) -> i32>>, S>,
    assoc: Box<dyn Iterator<Item = u8, Item2: Clone> + '_>,
    tuple: (i32, (u8,), ((), String)),
    ptrs: (*const *mut u8, &'a mut &'b str),
    gen: Foo<'a, 3, { N + 1 }, -1, true, 'c', "s">,
    mac: vec![u8; 4],
})rust",
    R"rust(#[derive(Default)] enum Empty {})rust",
};

// The token at each depth-first position (groups count once, before their
// contents), with all enclosing groups kept closed: `a (b c) d` cut at 3
// gives `a (b)`.
TokenStream truncate(const TokenStream& in, std::size_t& remaining) {
  TokenStream out;
  for (const TokenTree& t : in) {
    if (remaining == 0) break;
    --remaining;
    if (const Group* g = t.group()) {
      out.push(Group(g->delimiter(), truncate(g->stream(), remaining), g->span(), g->span_open(),
                     g->span_close()));
    } else {
      out.push(t);
    }
  }
  return out;
}

std::size_t count_trees(const TokenStream& in) {
  std::size_t n = 0;
  for (const TokenTree& t : in) n += 1 + (t.group() ? count_trees(t.group()->stream()) : 0);
  return n;
}

// The stream with the tree at depth-first position `at` replaced by
// `replacement` (nothing: deleted; two trees: duplicated, and so on).
TokenStream edit(const TokenStream& in, std::size_t& at, const Vec<TokenTree>& replacement,
                 bool& done) {
  TokenStream out;
  for (const TokenTree& t : in) {
    if (!done && at == 0) {
      done = true;
      for (const TokenTree& r : replacement) out.push(r);
      continue;
    }
    if (!done) --at;
    const Group* g = t.group();
    if (g && !done) {
      out.push(Group(g->delimiter(), edit(g->stream(), at, replacement, done), g->span(), g->span_open(),
                     g->span_close()));
    } else {
      out.push(t);
    }
  }
  return out;
}

// The tree at depth-first position `at`.
const TokenTree* tree_at(const TokenStream& in, std::size_t& at) {
  for (const TokenTree& t : in) {
    if (at == 0) return &t;
    --at;
    if (const Group* g = t.group())
      if (const TokenTree* inner = tree_at(g->stream(), at)) return inner;
  }
  return nullptr;
}

// Tokens that a garbled item may hold in any position.
Vec<TokenTree> palette() {
  Vec<TokenTree> p;
  for (char c : std::string_view(",;:<>=#'!&*+?-.$"))
    p.emplace_back(Punct(c, Spacing::Alone));
  p.emplace_back(Punct(':', Spacing::Joint));
  p.emplace_back(Punct('-', Spacing::Joint));
  for (const char* word : {"struct", "enum", "union", "where", "for", "dyn", "impl", "pub", "crate",
                           "in", "fn", "unsafe", "extern", "const", "mut", "Self", "_", "r#type", "a"})
    p.emplace_back(Ident(word));
  for (const char* lit : {"1", "\"s\"", "'c'", "1.5e3f32"}) p.emplace_back(Literal(lit));
  for (Delimiter d : {Delimiter::Parenthesis, Delimiter::Bracket, Delimiter::Brace, Delimiter::None})
    p.emplace_back(Group(d, TokenStream{}));
  p.emplace_back(Group(Delimiter::None, lex_call_site("Vec<u8>")));
  return p;
}

// The stream with every invisible group replaced by its contents.
TokenStream without_invisible_groups(const TokenStream& in) {
  TokenStream out;
  for (const TokenTree& t : in) {
    const Group* g = t.group();
    if (!g)
      out.push(t);
    else if (g->delimiter() == Delimiter::None)
      out.append(without_invisible_groups(g->stream()));
    else
      out.push(Group(g->delimiter(), without_invisible_groups(g->stream()), g->span(), g->span_open(),
                     g->span_close()));
  }
  return out;
}

// A parse returns; when it succeeds, the item prints back as read. Reads
// look through invisible groups, as the compiler's parser does, so one that
// macro_rules would never make (`enum ($ Vec<u8>) {}`, an empty one before
// a name) prints back opened; the tokens must still all be there.
::testing::AssertionResult parses_or_refuses(const TokenStream& tokens) {
  SyntaxResult<ItemDefinition> item = parse_item(tokens);
  if (!item) {
    if (item.error().message().empty()) return ::testing::AssertionFailure() << "an empty message";
    return ::testing::AssertionSuccess();
  }
  const TokenStream printed = to_token_stream(*item);
  std::string why, why_opened;
  if (!testing::same_tokens_and_spans(printed, tokens, &why) &&
      !testing::same_tokens_and_spans(without_invisible_groups(printed), without_invisible_groups(tokens),
                                      &why_opened))
    return ::testing::AssertionFailure() << "printed back differently: " << why << "\n  input: "
                                         << to_string(tokens);
  return ::testing::AssertionSuccess();
}

TEST(Robustness, ItemsParseWhole) {
  for (std::string_view source : kItems) {
    LexResult lexed = lex(source);
    ASSERT_FALSE(lexed.error) << source;
    EXPECT_TRUE(parse_item(lexed.tokens)) << source;
  }
}

TEST(Robustness, TextCutAtEveryTokenBoundary) {
  for (std::string_view source : kItems) {
    LexResult whole = lex(source);
    for (std::uint32_t id = 1; id < whole.spans.size(); ++id) {
      for (std::uint32_t cut : {whole.spans.at(id).byte_lo, whole.spans.at(id).byte_hi}) {
        LexResult r = lex(source.substr(0, cut));
        if (r.error) {
          EXPECT_FALSE(r.error->message.empty());
          EXPECT_GE(r.error->line, 1u);
        } else {
          EXPECT_TRUE(parses_or_refuses(r.tokens)) << "cut at byte " << cut;
        }
      }
    }
  }
}

TEST(Robustness, TreesCutAtEveryToken) {
  for (std::string_view source : kItems) {
    const TokenStream tokens = lex(source).tokens;
    const std::size_t n = count_trees(tokens);
    for (std::size_t k = 0; k < n; ++k) {
      std::size_t remaining = k;
      EXPECT_TRUE(parses_or_refuses(truncate(tokens, remaining))) << "cut at token " << k;
    }
  }
}

TEST(Robustness, TreesGarbledAtEveryToken) {
  const Vec<TokenTree> tokens_to_insert = palette();
  for (std::string_view source : kItems) {
    const TokenStream tokens = lex(source).tokens;
    const std::size_t n = count_trees(tokens);
    for (std::size_t k = 0; k < n; ++k) {
      std::size_t at = k;
      const TokenTree original = *tree_at(tokens, at);
      // Deleted, doubled, and (a rotating quarter of the palette, to keep
      // the test fast under the sanitizers) replaced or preceded by a token.
      Vec<Vec<TokenTree>> replacements = {{}, {original, original}};
      for (std::size_t i = k % 4; i < tokens_to_insert.size(); i += 4) {
        replacements.push_back({tokens_to_insert[i]});
        replacements.push_back({tokens_to_insert[i], original});
      }
      for (const Vec<TokenTree>& r : replacements) {
        std::size_t pos = k;
        bool done = false;
        EXPECT_TRUE(parses_or_refuses(edit(tokens, pos, r, done)))
            << "token " << k << " replaced by " << r.size() << " trees";
      }
    }
  }
}

TEST(Robustness, TextGarbledAtEveryByte) {
  // Characters that open or close something in the lexer.
  using namespace std::string_view_literals;
  constexpr std::string_view kBytes[] = {"\""sv, "'"sv, "/"sv, "*"sv, "/*"sv, "//"sv, "r#"sv,
                                         "b'"sv, "\\"sv, "#"sv, "("sv, "}"sv, "\0"sv, "\xff"sv,
                                         "\xc3"sv, "\r"sv, "0x"sv, "1e"sv, "\xe2\x80\x8b"sv};
  for (std::string_view source : kItems) {
    for (std::size_t i = 0; i <= source.size(); ++i) {
      for (std::size_t j = i % 3; j < std::size(kBytes); j += 3) {
        const std::string_view b = kBytes[j];
        for (bool replace : {false, true}) {
          std::string text(source.substr(0, i));
          text += b;
          if (i < source.size()) text += source.substr(i + (replace ? 1 : 0));
          LexResult r = lex(text);
          if (r.error)
            EXPECT_FALSE(r.error->message.empty());
          else
            EXPECT_TRUE(parses_or_refuses(r.tokens)) << "at byte " << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace quenzel::lang
