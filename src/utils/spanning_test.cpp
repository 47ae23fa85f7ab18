#include "src/utils/spanning.hpp"

#include <gtest/gtest.h>

#include <string>

#include "lang/optional.hpp"

namespace quenzel::utils::spanning {
namespace {

using lang::Span;

TEST(Spanning, MapKeepsTheSpanAndRunsOnce) {
  int calls = 0;
  Spanning<int> value(20, Span{3, 7});
  // Each map consumes the Spanning before it: 20 becomes 21, then the text of 21, with one call
  // per step.
  Spanning<std::string> mapped = std::move(value)
                                     .map([&](int v) { ++calls; return v + 1; })
                                     .map([&](int v) { ++calls; return std::to_string(v); });
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(*mapped, "21");
  EXPECT_EQ(mapped.span(), (Span{3, 7}));
  EXPECT_EQ(mapped->size(), 2u);
}

TEST(Spanning, Transpose) {
  lang::Optional<Spanning<int>> absent = Spanning<lang::Optional<int>>(lang::nullopt, Span{1, 1}).transpose();
  EXPECT_FALSE(absent);
  lang::Optional<Spanning<int>> present = Spanning<lang::Optional<int>>(5, Span{1, 2}).transpose();
  ASSERT_TRUE(present);
  EXPECT_EQ(**present, 5);
  EXPECT_EQ(present->span(), (Span{1, 2}));
}

TEST(Spanning, AsRefBorrowsAndCloneCopies) {
  Spanning<std::string> owned(std::string("abc"), Span{4, 4});
  Spanning<const std::string&> borrowed = owned.as_ref();
  // Equal addresses show that as_ref made no copy of the string.
  EXPECT_EQ(&*borrowed, &*owned);
  EXPECT_EQ(borrowed.span(), owned.span());
  Spanning<std::size_t> size = owned.as_ref().map([](const std::string& s) { return s.size(); });
  EXPECT_EQ(*size, 3u);

  // Changing `owned` afterwards must not reach the copy.
  Spanning<std::string> copy = owned.clone();
  *owned += "d";
  EXPECT_EQ(*copy, "abc");
  EXPECT_EQ(std::move(copy).into_inner(), "abc");
}

}  // namespace
}  // namespace quenzel::utils::spanning
