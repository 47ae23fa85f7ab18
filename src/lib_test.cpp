#include "src/lib.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "lang/vec.hpp"
#include "src/testing.hpp"

namespace quenzel {
namespace {

// The bridge declares the same rows to the compiler (bridge/lib.rs).
TEST(Registration, EighteenDerivesInOrderWithTheirHelperAttributes) {
  const std::pair<std::string_view, std::string_view> expected[] = {
      {"AsMut", "as_mut"},         {"AsRef", "as_ref"},         {"Constructor", ""},
      {"Deref", "deref"},          {"DerefMut", "deref_mut"},   {"Display", "display"},
      {"Binary", "binary"},        {"Octal", "octal"},          {"LowerHex", "lower_hex"},
      {"UpperHex", "upper_hex"},   {"LowerExp", "lower_exp"},   {"UpperExp", "upper_exp"},
      {"Pointer", "pointer"},      {"From", "from"},            {"Into", "into"},
      {"IsVariant", "is_variant"}, {"TryUnwrap", "try_unwrap"}, {"Unwrap", "unwrap"},
  };
  auto rows = registrations();
  ASSERT_EQ(rows.size(), std::size(expected));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].trait_name, expected[i].first);
    EXPECT_EQ(rows[i].helper_attribute, expected[i].second);
    EXPECT_NE(rows[i].entry, nullptr);
    EXPECT_EQ(find_registration(expected[i].first), &rows[i]);
  }
  EXPECT_EQ(find_registration("from"), nullptr);
  EXPECT_EQ(find_registration(""), nullptr);
}

// Input that is not exactly one struct, enum or union ends every entry in
// the same panic, the parse error's message in Rust's Debug form.
TEST(Entry, InputThatIsNoItemDefinitionPanicsInEveryEntry) {
  const std::string prefix = "called `Result::unwrap()` on an `Err` value: ";
  struct Case {
    const char* source;
    const char* error;
  } cases[] = {
      {"struct A; struct B;", R"(Error("unexpected token"))"},
      {"struct A {} ;", R"(Error("unexpected token"))"},
      {"fn f() {}", R"(Error("expected one of: `struct`, `enum`, `union`"))"},
      {"struct", R"(Error("unexpected end of input, expected identifier"))"},
      {"", R"(Error("unexpected end of input, expected one of: `struct`, `enum`, `union`"))"},
  };
  for (const Registration& row : registrations()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(row.trait_name) + " on `" + c.source + "`");
      EXPECT_TRUE(testing::panics_with(testing::derive(row.trait_name, c.source), prefix + c.error));
    }
  }
}

// Copies `in` without the token numbered `drop` (depth first, a group
// counting before its contents), or, with `truncate`, without it and
// everything after it; groups stay balanced.
lang::TokenStream garble(const lang::TokenStream& in, std::size_t& n, std::size_t drop, bool truncate) {
  lang::TokenStream out;
  for (const lang::TokenTree& t : in) {
    if (n > drop && truncate) break;
    if (n++ == drop) {
      if (truncate) break;
      continue;
    }
    if (const lang::Group* g = t.group()) {
      out.push(lang::Group(g->delimiter(), garble(g->stream(), n, drop, truncate), g->span()));
    } else {
      out.push(t);
    }
  }
  return out;
}

// Garbled and truncated variants of a few rich items, through every entry,
// end in tokens, one compile error or a panic: nothing else leaves a derive.
TEST(Entry, GarbledInputEndsInTokensAnErrorOrAPanic) {
  const char* sources[] = {
      ("#[from(forward)] #[display(\"{}\", x)] pub struct S<'a, T: Clone = u8, const N: usize = 2> "
       "where T: Copy { #[deref] pub x: &'a [T; N], r#y: (u8, String) }"),
      "#[is_variant] enum E<T> { #[unwrap(ref)] A(T), #[from] B { b: u8 } = 3, C, }",
      "#[into(owned, ref)] struct T(#[as_ref(str)] String, Vec<u8>) where Self: Sized;",
      "union U { #[as_mut] a: u8, b: f32 }",
  };
  for (const char* source : sources) {
    lang::TokenStream tokens = testing::lex_source(source).tokens;
    for (bool truncate : {false, true}) {
      for (std::size_t drop = 0;; ++drop) {
        std::size_t n = 0;
        lang::TokenStream input = garble(tokens, n, drop, truncate);
        if (drop >= n) break;
        for (const Registration& row : registrations()) {
          SCOPED_TRACE(std::string(row.trait_name) + " on `" + lang::to_string(input) + "`");
          try {
            row.entry(input);
          } catch (const lang::Panic&) {
          }
        }
      }
    }
  }
}

// The compiler and rust-analyzer's macro server may run derives on several
// threads at once. Templates are compiled once per process, so the threads
// here race to compile them first (each test runs in a process of its
// own) and then expand them side by side; every result must be the one a
// lone call gives. Each thread lexes its own input: tokens are not shared
// across calls.
TEST(Entry, DerivesRunOnSeveralThreadsAtOnce) {
  const char* const sources[] = {
      "#[derive(Debug)] pub struct Point<'a, T: Copy = i32> where T: Default { pub x: T, y: &'a str }",
      "enum E<T> { A, B(T), #[from(ignore)] C { x: i32, y: T } }",
      "#[display(\"{_0}\")] #[as_ref(forward)] #[deref(forward)] struct Wrap(Vec<u8>);",
  };
  // Tokens, or the message of a panic, as text.
  auto results = [&sources] {
    lang::Vec<std::string> out;
    for (const char* source : sources) {
      const lang::LexResult lexed = lang::lex(source);
      for (const Registration& row : registrations()) {
        try {
          out.push_back(lang::to_string(row.entry(lexed.tokens)));
        } catch (const lang::Panic& p) {
          out.push_back(std::string("panic: ") + p.what());
        }
      }
    }
    return out;
  };
  constexpr int kThreads = 8;
  lang::Vec<lang::Vec<std::string>> seen(kThreads);
  std::atomic<bool> go{false};
  lang::Vec<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      for (int round = 0; round < 20; ++round) seen[t] = results();
    });
  }
  go = true;
  for (std::thread& t : threads) t.join();
  const lang::Vec<std::string> alone = results();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(seen[t], alone) << "thread " << t;
}

}  // namespace
}  // namespace quenzel
