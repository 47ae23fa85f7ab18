#include "lang/optional.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>

namespace quenzel::lang {
namespace {

struct Plain {
  int x = 0;
  bool operator==(const Plain&) const = default;
};
static_assert(std::is_trivially_copyable_v<Optional<Plain>>);
static_assert(!std::is_trivially_copyable_v<Optional<std::string>>);

TEST(Optional, OwnsItsValueThroughCopiesMovesAndAssignments) {
  const std::string long_text(40, 'x');  // past the small-string buffer, so ASan sees a leak or a double free
  Optional<std::string> a = long_text;
  Optional<std::string> b = a;
  EXPECT_EQ(*b, long_text);
  EXPECT_TRUE(a == b);

  Optional<std::string> c = std::move(a);
  EXPECT_EQ(c.value(), long_text);
  b = nullopt;
  EXPECT_FALSE(b.has_value());
  EXPECT_TRUE(b == nullopt);
  EXPECT_FALSE(b == c);
  b = c;  // into an empty one
  c = Optional<std::string>();  // from an empty one
  EXPECT_FALSE(c);
  c = std::string(50, 'y');
  b = c;  // over a held value
  const Optional<std::string>& self = b;
  b = self;
  EXPECT_EQ(b->size(), 50u);
  b.emplace(3, 'z');
  EXPECT_EQ(*b, "zzz");
  b.reset();
  EXPECT_EQ(b.value_or("none"), "none");
  EXPECT_THROW(b.value(), std::bad_optional_access);
}

TEST(Optional, PlainValuesAreHeldAsIs) {
  Optional<Plain> a;
  EXPECT_FALSE(a.has_value());
  a = Plain{3};
  Optional<Plain> b = a;
  EXPECT_EQ(b->x, 3);
  EXPECT_TRUE(a == b);
  b.reset();
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(b == Optional<Plain>());
}

}  // namespace
}  // namespace quenzel::lang
