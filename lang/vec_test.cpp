#include "lang/vec.hpp"

#include <gtest/gtest.h>

#include <string>

#include "lang/panic.hpp"

namespace quenzel::lang {
namespace {

// Counts live values, so that a lost or twice-ended element shows.
struct Counted {
  static inline int live = 0;
  std::string text;
  explicit Counted(std::string t) : text(std::move(t)) { ++live; }
  Counted(const Counted& o) : text(o.text) { ++live; }
  Counted(Counted&& o) noexcept : text(std::move(o.text)) { ++live; }
  Counted& operator=(const Counted&) = default;
  Counted& operator=(Counted&&) noexcept = default;
  ~Counted() { --live; }
  bool operator==(const Counted& o) const { return text == o.text; }
};

std::string joined(const Vec<Counted>& v) {
  std::string out;
  for (const Counted& c : v) out += c.text;
  return out;
}

TEST(Vec, EditsKeepOrderAndEndEveryElementOnce) {
  {
    Vec<Counted> v;
    for (const char* s : {"0", "1", "2", "a", "x", "b", "c", "z"}) v.emplace_back(s);
    v.erase(v.begin(), v.begin() + 1);
    v.erase(v.begin() + 2, v.begin() + 4);
    EXPECT_EQ(joined(v), "12bcz");
    v.pop_back();
    v.resize(6, Counted("r"));
    EXPECT_EQ(joined(v), "12bcrr");
    v.erase(v.begin() + 2, v.end());
    EXPECT_EQ(joined(v), "12");

    Vec<Counted> copy = v;
    Vec<Counted> moved = std::move(copy);
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(moved, v);
    copy = moved;
    copy[0].text = "9";
    EXPECT_FALSE(copy == v);
    v = std::move(copy);
    EXPECT_EQ(joined(v), "92");
    EXPECT_TRUE(copy.empty());
    v.clear();
    EXPECT_EQ(Counted::live, 2);  // moved's two
  }
  EXPECT_EQ(Counted::live, 0);
}

// An element added from the list itself must be read before the list's
// storage moves.
TEST(Vec, AddsItsOwnElementsWhileGrowing) {
  Vec<std::string> v{"a long text that does not fit inline"};
  for (int i = 0; i < 6; ++i) {
    ASSERT_EQ(v.size(), v.capacity()) << i;  // each push below grows
    v.push_back(v[0]);
    v.resize(v.capacity() == v.size() ? v.size() : v.capacity(), v[0]);
  }
  for (const std::string& s : v) EXPECT_EQ(s, v[0]);
  const std::size_t n = v.size();
  v.resize(2 * n + 1, v.back());
  EXPECT_EQ(v.size(), 2 * n + 1);
  EXPECT_EQ(v.back(), v.front());
}

TEST(Vec, MovesRelocatableElementsByTheirBytes) {
  Vec<Vec<std::string>> outer;
  for (int i = 0; i < 40; ++i) outer.push_back(Vec<std::string>(2, std::string(30, static_cast<char>('a' + i % 26))));
  EXPECT_EQ(outer[39][1], std::string(30, 'n'));
  outer.erase(outer.begin(), outer.begin() + 39);
  EXPECT_EQ(outer.size(), 1u);
  EXPECT_EQ(outer[0][0], std::string(30, 'n'));
}

TEST(Vec, ZeroFillsAndChecksIndexes) {
  Vec<unsigned> words(3);
  words.resize(5);
  words.assign(4, 7u);
  EXPECT_EQ(words, (Vec<unsigned>{7, 7, 7, 7}));
  words.resize(6);
  EXPECT_EQ(words.at(5), 0u);
  EXPECT_THROW((void)words.at(6), Panic);
}

// Storage from an arena is never freed on its own: a vector that outgrows it
// by a plain push moves to the heap, and a copy is made there, so both
// outlive the arena; one reserved in the arena again stays there.
TEST(Vec, TakesAnArenasStorageAndLeavesItWhenGrowing) {
  Vec<Counted> grown, copy;
  {
    alignas(16) unsigned char room[256];
    Arena arena;
    arena.begin_in(room, sizeof room);
    Vec<Counted> small, big, kept;
    small.reserve_in(&arena, 2);
    big.reserve_in(&arena, 40);  // more than the room: a chunk of the arena's own
    for (const char* s : {"a", "b"}) small.emplace_back(s);
    for (int i = 0; i < 40; ++i) big.emplace_back("x");
    EXPECT_TRUE(detail::arena_held(small.data()) && detail::arena_held(big.data()));
    copy = small;
    EXPECT_FALSE(detail::arena_held(copy.data()));
    kept.reserve_in(&arena, 1);  // holds nothing yet: taken from the arena as well
    kept = std::move(small);     // the arena's storage, moved along
    kept = copy;                 // ends the arena's elements and copies into their place
    small.reserve_in(&arena, 1);
    small.emplace_back("c");
    small.reserve_in(&arena, 4);
    EXPECT_TRUE(detail::arena_held(small.data()));
    grown = std::move(small);
    for (const char* s : {"d", "e", "f", "g"}) grown.emplace_back(s);  // the fifth leaves the arena
    EXPECT_FALSE(detail::arena_held(grown.data()));
    EXPECT_EQ(joined(kept), "ab");
    EXPECT_EQ(Counted::live, 5 + 2 + 2 + 40);
  }
  EXPECT_EQ(joined(grown) + joined(copy), "cdefgab");
  grown.clear();
  copy.clear();
  EXPECT_EQ(Counted::live, 0);

  // Past the most an arena makes, storage is the heap's, freed by its vector.
  Arena arena;
  Vec<std::size_t> lists[6];
  for (Vec<std::size_t>& list : lists) {
    list.reserve_in(&arena, (std::size_t{1} << 20) / sizeof(std::size_t));
    list.emplace_back(list.capacity());
  }
  EXPECT_TRUE(detail::arena_held(lists[0].data()));
  EXPECT_FALSE(detail::arena_held(lists[5].data()));
}

TEST(Slice, ViewsVecsAndArrays) {
  Vec<int> v{1, 2, 3, 4};
  Slice<int> all = v;
  EXPECT_EQ(all.size(), 4u);
  EXPECT_EQ(all.subspan(1, 2)[1], 3);
  EXPECT_TRUE(all.subspan(5).empty());
  static constexpr int kArray[] = {7, 8};
  constexpr Slice<int> fixed = kArray;
  static_assert(fixed.size() == 2 && fixed.back() == 8);
}

}  // namespace
}  // namespace quenzel::lang
