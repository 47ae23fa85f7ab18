#include "src/utils/either.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "lang/lexer.hpp"
#include "lang/syntax/tree.hpp"
#include "lang/vec.hpp"

namespace quenzel::utils::either {
namespace {

using lang::ParseInput;
using lang::SyntaxResult;

// A path followed by `;`: reads several tokens before it can fail.
struct PathThenSemi {
  lang::SyntaxPath path;
  static SyntaxResult<PathThenSemi> parse(ParseInput& input) {
    QZ_TRY(path, lang::SyntaxPath::parse(input));
    QZ_CHECK(lang::Semi::parse(input));
    return PathThenSemi{std::move(path)};
  }
  void to_tokens(lang::TokenStream& out) const { path.to_tokens(out); }
};

using PathOrType = Either<PathThenSemi, lang::SyntaxType>;

template <class E = PathOrType>
struct Parsed {
  SyntaxResult<E> value;
  std::string rest;        // what the parse left, as text
  std::string error_at;    // where the error points
};

template <class E = PathOrType>
Parsed<E> parse_either(std::string_view source) {
  lang::LexResult lexed = lang::lex(source);
  lang::TokenBuffer buffer(lexed.tokens);
  ParseInput input = buffer.input();
  SyntaxResult<E> value = E::parse(input);
  std::string rest;
  if (value) {
    lang::TokenStream left;
    while (!input.is_empty()) left.push(*input.parse_token_tree());
    rest = lang::to_string(left);
  }
  std::string at = value ? "" : lexed.spans.describe(value.error().span());
  return Parsed<E>{std::move(value), std::move(rest), std::move(at)};
}

TEST(Either, RightStartsWhereTheParseBeganHoweverFarLeftGot) {
  // The left reads `a::b<i32>` on the copy and fails at `extra`.
  Parsed p = parse_either("a::b<i32> extra");
  ASSERT_TRUE(p.value) << p.value.error().message();
  ASSERT_TRUE(p.value->is_right());
  EXPECT_EQ(lang::to_string(*p.value->right()), "a::b<i32>");
  EXPECT_EQ(p.rest, "extra");
}

TEST(Either, LeftWinsAndLeavesWhatFollows) {
  Parsed p = parse_either("a::b; rest");
  ASSERT_TRUE(p.value);
  ASSERT_TRUE(p.value->is_left());
  EXPECT_EQ(lang::to_string(p.value->left()->path), "a::b");
  EXPECT_EQ(p.rest, "rest");
  EXPECT_EQ(lang::to_string(*p.value), "a::b");  // printed as the held value
}

TEST(Either, WhenBothFailOnlyTheRightErrorIsSeen) {
  // The left gets further ("expected `;`" at `=`); the right fails at once.
  Parsed<Either<PathThenSemi, lang::Lifetime>> p = parse_either<Either<PathThenSemi, lang::Lifetime>>("a::b = x");
  ASSERT_FALSE(p.value);
  EXPECT_EQ(p.value.error().message(), "expected lifetime");
  EXPECT_EQ(p.error_at, "1:1-1:2");
}

TEST(Either, IteratesTheHeldRange) {
  using Many = lang::Vec<int>;
  using One = std::array<int, 1>;
  auto collect = [](const Either<Many, One>& e) {
    lang::Vec<int> out;
    for (int v : e) out.push_back(v);
    return out;
  };
  EXPECT_EQ(collect(Either<Many, One>::Left({})), lang::Vec<int>{});
  EXPECT_EQ(collect(Either<Many, One>::Left({1, 2, 3})), (lang::Vec<int>{1, 2, 3}));
  EXPECT_EQ(collect(Either<Many, One>::Right({7})), lang::Vec<int>{7});

  // Borrowed items of different ranges with one item type.
  lang::Vec<std::string> texts{"a", "b"};
  using Refs = Either<lang::Vec<const std::string*>, std::array<const std::string*, 1>>;
  lang::Vec<std::string> seen;
  for (const std::string* s : Refs::Right({&texts[1]})) seen.push_back(*s);
  EXPECT_EQ(seen, lang::Vec<std::string>{"b"});
}

}  // namespace
}  // namespace quenzel::utils::either
