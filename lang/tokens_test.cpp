#include "lang/tokens.hpp"

#include <gtest/gtest.h>

#include "lang/lexer.hpp"

namespace quenzel::lang {
namespace {

TokenStream path_of(std::initializer_list<const char*> parts) {
  TokenStream s;
  bool first = true;
  for (const char* p : parts) {
    if (!first) {
      s.push(Punct(':', Spacing::Joint));
      s.push(Punct(':', Spacing::Alone));
    }
    first = false;
    s.push(Ident(p));
  }
  return s;
}

TEST(Tokens, JoinKeepsFirstWhenCallSite) {
  EXPECT_EQ(Span::of_id(3).join(Span::of_id(7)), (Span{3, 7}));
  EXPECT_EQ(Span::of_id(3).join(Span::call_site()), Span::of_id(3));
  EXPECT_EQ(Span::call_site().join(Span::of_id(3)), Span::call_site());
}

// Names kept inline and names on the heap (shared by copies) must copy,
// move and assign alike, the source of a move left empty.
TEST(Tokens, IdentTextSurvivesCopiesAndMoves) {
  const std::string long_name(100, 'x');
  for (std::string_view text : {std::string_view(""), std::string_view("r#fn"),
                                std::string_view("exactly_twenty_eight_bytes__"),
                                std::string_view("twenty_nine_bytes_long_name__"), std::string_view(long_name)}) {
    SCOPED_TRACE(text);
    Ident a(text, Span::of_id(4));
    Ident copy = a;
    EXPECT_EQ(copy.text(), text);
    EXPECT_EQ(copy.span(), Span::of_id(4));
    Ident moved = std::move(copy);
    EXPECT_EQ(moved.text(), text);
    EXPECT_EQ(copy.text(), "");
    Ident assigned("short");
    assigned = a;
    EXPECT_EQ(assigned, a);
    assigned = std::move(moved);
    EXPECT_EQ(assigned.text(), text);
    Ident& self = assigned;
    assigned = self;
    assigned = std::move(self);
    EXPECT_EQ(assigned.text(), text);
    {
      TokenStream s;
      for (int i = 0; i < 40; ++i) s.push(a);  // regrowth moves every copy
      EXPECT_EQ(s[39].ident()->text(), text);
    }
    EXPECT_EQ(a.text(), text);
    EXPECT_EQ(a.unraw(), text.starts_with("r#") ? text.substr(2) : text);
  }
}

// Identifiers and groups move out of a tree by their bytes; the tree left
// behind must release nothing (a sanitizer build catches a double release).
TEST(Tokens, TreesMovedByTheirBytesReleaseOnce) {
  TokenStream inner;
  inner.push(Ident(std::string(40, 'n')));
  TokenTree group = Group(Delimiter::Brace, inner, Span::of_id(2));
  TokenTree moved = std::move(group);
  ASSERT_TRUE(moved.is_group());
  EXPECT_EQ(moved.span(), Span::of_id(2));
  TokenStream many;
  for (int i = 0; i < 40; ++i) {
    many.push(moved);
    many.push(Ident(std::string(30 + i, 'x')));
  }
  TokenStream taken = std::move(many);
  taken.append(TokenStream(taken));
  ASSERT_EQ(taken.size(), 160u);
  EXPECT_EQ(taken[158].group()->stream()[0].ident()->text(), std::string(40, 'n'));
  EXPECT_EQ(taken[159].ident()->text(), std::string(69, 'x'));
}

// A group's record goes into spare room of its stream's storage, or into
// a block of its own when there is none; empty groups share one permanent
// record. Every copy reads the same trees and the last one frees them once
// (a sanitizer build catches a leak, a double free or a use after free).
TEST(Tokens, GroupsKeepTheirTreesWhereverTheirRecordLives) {
  for (std::size_t reserved : {0u, 3u, 4u, 9u}) {
    SCOPED_TRACE(reserved);
    TokenStream trees;
    trees.reserve(reserved);
    for (int i = 0; i < 3; ++i) trees.push(Ident(std::string(30 + i, 'g'), Span::of_id(i + 1)));
    Group outer(Delimiter::Bracket, trees);
    TokenStream nested;
    if (reserved) nested.reserve(reserved);
    nested.push(outer);
    Group g(Delimiter::Parenthesis, std::move(nested));
    Group copy = g;
    {
      Group dropped = copy;
      copy = Group(Delimiter::Brace, TokenStream());
    }
    ASSERT_EQ(g.stream().size(), 1u);
    const Group& inner = *g.stream()[0].group();
    ASSERT_EQ(inner.stream().size(), 3u);
    EXPECT_EQ(inner.stream()[2].ident()->text(), std::string(32, 'g'));
    EXPECT_EQ(inner.stream()[2].span(), Span::of_id(3));
    EXPECT_TRUE(copy.stream().empty());
  }
  const Group empty;
  Group also_empty = empty;
  empty.set_permanent(true);
  empty.set_permanent(false);
  EXPECT_TRUE(also_empty.stream().empty());
}

TEST(Tokens, StringLiteralEscapes) {
  EXPECT_EQ(Literal::string("a \"b\"\\\n").text(), R"("a \"b\"\\\n")");
  // As rustc's Literal::string gives them: grapheme extenders and what is
  // not printable as \u{...}, everything else as is.
  using namespace std::literals;
  struct Case {
    std::string_view value;
    const char* literal;
  } cases[] = {
      {"a'b", R"("a'b")"},
      {"\u0301x\u0301", R"("\u{301}x\u{301}")"},
      {"\u200b\u00a0\x7f\x01\t\0"sv, R"("\u{200b}\u{a0}\u{7f}\u{1}\t\0")"},
      {"\u00e9\U0010ffff\ue000\u2028\U0001F600", R"("é\u{10ffff}\u{e000}\u{2028}😀")"},
  };
  for (const Case& c : cases) EXPECT_EQ(Literal::string(c.value).text(), c.literal);
  EXPECT_EQ(Literal::doc_string(" it's \u0301").text(), R"(" it\'s \u{301}")");
}

TEST(Tokens, RendersPathsReadably) {
  TokenStream s = path_of({"std", "string", "String"});
  EXPECT_EQ(to_string(s), "std::string::String");
  TokenStream v;
  v.push(Ident("Vec"));
  v.push(Punct('<', Spacing::Alone));
  v.push(Punct('&', Spacing::Alone));
  v.push(Punct('\'', Spacing::Joint));
  v.push(Ident("a"));
  v.push(Ident("str"));
  v.push(Punct('>', Spacing::Alone));
  EXPECT_EQ(to_string(v), "Vec<&'a str>");
  TokenStream t;
  t.push(Group(Delimiter::Parenthesis, TokenStream{Ident("i32"), Punct(',', Spacing::Alone), Ident("_")}));
  EXPECT_EQ(to_string(t), "(i32, _)");
}

TEST(Tokens, RendersLexedTypesReadably) {
  const char* cases[][2] = {
      {"Vec < String >", "Vec<String>"},
      {"& 'a str", "&'a str"},
      {"(i32 , _)", "(i32, _)"},
      {"Box<dyn Error+Send>", "Box<dyn Error + Send>"},
      {"[u8;4]", "[u8; 4]"},
      {"<T as Tr>::X", "<T as Tr>::X"},
      {"Fn(A)->B", "Fn(A) -> B"},
      {"HashMap<K, Vec<V>>", "HashMap<K, Vec<V>>"},
      {"*const T", "*const T"},
      {"&mut [T]", "&mut [T]"},
      {"&'a[u8]", "&'a [u8]"},
      {"&'a mut(A, B)", "&'a mut (A, B)"},
      {"x: ::std::X", "x: ::std::X"},
      {"Option<::a::B>", "Option<::a::B>"},
      // Unary `?` and `-` keep to their operand; binary and postfix ones do not.
      {"T : ? Sized + ? Send", "T: ?Sized + ?Send"},
      {"T:?Sized", "T:?Sized"},
      {"A<- 1, { N - 1 }>", "A<-1, { N - 1 }>"},
      {"[u8; - N]", "[u8; -N]"},
      {"f(x) ?", "f(x)?"},
      // A call or tuple after generic arguments, and a macro's braces.
      {"size_of :: < u64 > ()", "size_of::<u64>()"},
      {"S<T> (T)", "S<T>(T)"},
      {"m!{x}", "m! { x }"},
      {"m!(x)", "m!(x)"},
  };
  for (auto& [source, text] : cases) {
    LexResult lexed = lex(source);
    ASSERT_FALSE(lexed.error) << source;
    EXPECT_EQ(to_string(lexed.tokens), text) << source;
  }
}

}  // namespace
}  // namespace quenzel::lang
