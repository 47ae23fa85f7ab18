#include "lang/one_of.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lang/vec.hpp"

namespace quenzel::lang {
namespace {

using Value = OneOf<int, std::string, Vec<std::string>>;

TEST(OneOf, HoldsWhatItWasGivenThroughCopiesMovesAndAssignments) {
  Value a = std::string(40, 'x');  // past the small-string buffer
  Value b = a;
  ASSERT_NE(b.get_if<std::string>(), nullptr);
  EXPECT_EQ(*b.get_if<std::string>(), std::string(40, 'x'));
  EXPECT_EQ(b.get_if<int>(), nullptr);
  EXPECT_TRUE(a == b);

  b = Value(Vec<std::string>{"p", "q"});
  EXPECT_EQ(b.index(), 2u);
  EXPECT_FALSE(a == b);
  a = b;
  b = 7;
  EXPECT_EQ(a.at<2>()->size(), 2u);
  EXPECT_EQ(*get_if<int>(&b), 7);

  Value c = std::move(a);
  EXPECT_EQ(c.at<2>()->at(1), "q");
  const Value& self = c;
  c = self;
  EXPECT_EQ(c.at<2>()->at(0), "p");
  EXPECT_EQ(Value().index(), 0u);
}

TEST(OneOf, RepeatedTypesByIndexAndVisitReachesTheHeldOne) {
  OneOf<std::string, std::string> right(at_index<1>, "r");
  EXPECT_EQ(right.at<0>(), nullptr);
  EXPECT_EQ(*right.at<1>(), "r");

  Value v = std::string("abc");
  // visit needs one return type for each alternative, and an int has no size(), hence the branch.
  auto size = [](const auto& x) -> std::size_t {
    if constexpr (std::is_same_v<std::decay_t<decltype(x)>, int>) return 1;
    else return x.size();
  };
  EXPECT_EQ(v.visit(size), 3u);
  v = 5;
  EXPECT_EQ(v.visit(size), 1u);
}

TEST(OneOf, MoveOnlyTypesMakeItMoveOnly) {
  using Owned = OneOf<std::unique_ptr<int>, int>;
  // One uncopyable type is enough to fail the copy constructor's requires clause.
  static_assert(!std::is_copy_constructible_v<Owned>);
  static_assert(std::is_nothrow_move_constructible_v<Owned>);
  Owned a = std::make_unique<int>(3);
  Owned b = std::move(a);
  EXPECT_EQ(**b.get_if<std::unique_ptr<int>>(), 3);
}

}  // namespace
}  // namespace quenzel::lang
