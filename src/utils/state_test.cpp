// The accessor derives' attribute reader and expansion state, seen through
// the derives that use them: which messages come out where, and which
// fields and variants take part.
#include "src/utils/state.hpp"

#include <gtest/gtest.h>

#include <string>

#include "src/testing.hpp"

namespace quenzel::utils {
namespace {

// "1:COL" of the nth occurrence of `needle` in a one-line source.
std::string at(std::string_view source, std::string_view needle, int nth = 0) {
  // Each search starts one past the last hit, so `nth` counts from zero. The needle must occur at
  // least nth + 1 times: a miss gives npos, and npos + 1 wraps to 0, which restarts the search
  // from the front.
  std::size_t pos = source.find(needle);
  while (nth-- > 0) pos = source.find(needle, pos + 1);
  // Columns count from one: `foo` in `struct S(#[deref(foo)] u8);` is at offset 17, which gives
  // "1:18". A needle that is not found gives "1:0", which is no valid column.
  return "1:" + std::to_string(pos + 1);
}

// Sources with two faults pin the order of the checks as well: only the fault met first is
// reported, so swapping two passes over the attributes fails a case here.
TEST(StateAttributes, ReportsEachMessageAtItsNode) {
  // Shared by the Deref cases with an unknown or malformed plain parameter. The names at the end
  // depend on the derive and the level: a field under Unwrap lists only `ignore`, an enum under
  // TryUnwrap lists four. An unknown parameter with its own parentheses, such as `foo(x)`, has a
  // different wording.
  const std::string ignore_forward = "Attribute parameter not supported. Supported attribute parameters are: ignore, forward";
  struct Case {
    const char* derive;
    std::string source;
    std::string message;
    // The first match has to be the node at fault. For `not(not(forward))` the needle is
    // `not(forward`, because a plain `not` would match the outer one.
    std::string needle;  // where the error starts
    // The case with two attributes sets 1: the first `#` opens the attribute that may stay, the
    // second `#` the one refused.
    int nth = 0;
  } cases[] = {
      {"Deref", "struct S(#[deref(not(not(forward)))] u8);",
       "Attribute doesn't support multiple multiple or nested `not` parameters", "not(forward", 0},
      {"Deref", "struct S(#[deref(not(ignore))] u8);", "Attribute doesn't support parameter `ignore` here", "ignore"},
      {"Deref", "struct S(#[deref(forward(x))] u8);", "Attribute doesn't support nested parameter `forward` here",
       "forward"},
      {"Deref", "struct S(#[deref(foo(x))] u8);",
       "Attribute nested parameter not supported. Supported attribute parameters are: ignore, forward", "foo"},
      {"Deref", "struct S(#[deref(foo)] u8);", ignore_forward, "foo"},
      {"Deref", "struct S(#[deref(not(foo))] u8);", ignore_forward, "foo"},
      {"Deref", "struct S(#[deref(not)] u8);", ignore_forward, "not"},
      {"Deref", "struct S(#[deref(a::b)] u8);", ignore_forward, "a::b"},
      {"Deref", "struct S(#[deref = \"x\"] u8);", "Attribute doesn't support name-value format here", "deref"},
      // The second attribute is refused before the first one's arguments are read.
      {"Deref", "struct S(#[deref(1, @)] #[deref::x] u8);", "Only a single attribute is allowed", "#", 1},
      {"Deref", "#[deref(forward)] struct S(#[deref(forward, ignore(x))] u8);",
       "Attribute doesn't support nested parameter `ignore` here", "ignore"},
      {"IsVariant", "enum E { #[is_variant(forward)] A }",
       "Attribute parameter not supported. Supported attribute parameters are: ignore", "forward"},
      {"Unwrap", "enum E { #[unwrap(owned(ref))] A }", "Attribute doesn't support parameter `ref` here", "ref"},
      {"Unwrap", "enum E { #[unwrap(owned(not(ref)))] A }",
       "Attribute doesn't support multiple multiple or nested `not` parameters", "not"},
      {"Unwrap", "enum E { A(#[unwrap(ref)] u8) }",
       "Attribute parameter not supported. Supported attribute parameters are: ignore", "ref"},
      {"TryUnwrap", "#[try_unwrap(ref, true)] enum E { A }",
       "Attribute parameter not supported. Supported attribute parameters are: ignore, owned, ref, ref_mut", "true"},
      // The reader's own syntax errors.
      {"Deref", "struct S(#[deref(\"x\")] u8);", "expected ident", "\"x\""},
      {"Deref", "struct S(#[deref(forward = 1)] u8);", "expected `,`", "="},
      // Variant attributes are read before the fields of any variant.
      {"IsVariant", "enum E { A(#[is_variant(x)] u8), #[is_variant(y)] B }",
       "Attribute parameter not supported. Supported attribute parameters are: ignore", "y"},
      // A struct allows only `ignore`; its attributes are read before the struct is refused.
      {"Unwrap", "#[unwrap(owned)] struct S(#[unwrap(ref)] u8);",
       "Attribute parameter not supported. Supported attribute parameters are: ignore", "owned"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_TRUE(testing::fails_with(testing::derive(c.derive, c.source), c.message, at(c.source, c.needle, c.nth)));
  }
}

// Forms that read without error; IsVariant's output shows which variants
// are enabled.
TEST(StateAttributes, AcceptsEveryListedForm) {
  // Every source has exactly one field and leaves it enabled, since Deref panics otherwise and the
  // form under test would not be what decided the outcome. The last one shows that attributes of
  // other names are passed over.
  const char* ok[] = {
      "struct S(#[deref] u8);",
      "struct S(#[deref()] u8);",
      "struct S(#[deref(not(forward), not(forward))] u8);",
      "struct S(#[deref(not())] u8);",
      "struct S(#[deref[forward]] u8);",
      "struct S(#[deref::x] u8);",
      "struct S(#[deref(forward, not(forward),)] u8);",
      "#[doc = \"x\"] #[inline] struct S(#[doc = \"y\"] u8);",
  };
  for (const char* source : ok) {
    SCOPED_TRACE(source);
    // Checks only that code came out; what `forward` does to that code is tested separately below.
    EXPECT_EQ(testing::derive("Deref", source).kind, testing::Outcome::Kind::Tokens);
  }
}

// Later items override earlier ones; `forward` decides the Deref body.
TEST(StateAttributes, AppliesItemsInOrder) {
  // Returns string literals, so the callers compare with EXPECT_STREQ; EXPECT_EQ would compare the
  // pointers.
  auto body_of = [](const char* attr) {
    std::string source = std::string("struct S(") + attr + " Box<u8>);";
    auto out = testing::derive("Deref", source);
    return out.find("Target", 2) ? "forward" : "plain";  // a forwarded target adds `<..>::Target`
  };
  // The items are `forward` on, then off, so the last one leaves it off. The next line has the
  // same two items reversed and ends with it on.
  EXPECT_STREQ(body_of("#[deref(forward, not(forward))]"), "plain");
  EXPECT_STREQ(body_of("#[deref(not(forward), forward)]"), "forward");
  EXPECT_STREQ(body_of("#[deref(forward)]"), "forward");
  // `ignore` clears enabled but keeps `forward`: the one field is then off.
  EXPECT_TRUE(testing::panics_with(testing::derive("Deref", "struct S(#[deref(ignore, forward)] u8);"),
                                   "derive(Deref) only works when forwarding to a single field. Try putting "
                                   "#[deref] or #[deref(ignore)] on the fields in the struct"));
}

// Only the first attributed part decides whether parts without an
// attribute take part; an item-level attribute overrides that.
TEST(State, EnablesPartsByTheFirstAttributedOne) {
  // Lists the generated methods in the fixed order a, b, c, whatever their order in the output, so
  // one string can be compared. No enabled variant gives an empty string.
  auto methods = [](const std::string& source) {
    auto out = testing::derive("IsVariant", source);
    std::string names;
    for (const char* m : {"is_a", "is_b", "is_c"})
      if (out.find(m)) names += std::string(names.empty() ? "" : " ") + m;
    return names;
  };
  struct Case {
    const char* source;
    // Take `A, #[is_variant] B, C`: B is the first with an attribute and is enabled, so A and C
    // default to off. With `ignore` on B they default to on instead. In the fifth case A settles
    // the default, so B is off, and the later `ignore` on C affects C alone.
    const char* methods;
  } cases[] = {
      {"enum E { A, B, C }", "is_a is_b is_c"},
      {"enum E { A, #[is_variant] B, C }", "is_b"},
      {"enum E { A, #[is_variant(ignore)] B, C }", "is_a is_c"},
      {"enum E { #[is_variant(ignore)] A, B, #[is_variant] C }", "is_b is_c"},
      {"enum E { #[is_variant] A, B, #[is_variant(ignore)] C }", "is_a"},
      {"#[is_variant] enum E { A, #[is_variant(ignore)] B, C }", "is_a is_c"},
      {"#[is_variant] enum E { A, #[is_variant] B, C }", "is_a is_b is_c"},
      {"#[is_variant(ignore)] enum E { A, #[is_variant] B, C }", "is_b"},
      {"#[is_variant(ignore)] enum E { A, B }", ""},
      // Field attributes change nothing for IsVariant.
      {"enum E { A(#[is_variant(ignore)] u8), B }", "is_a is_b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(methods(c.source), c.methods);
  }
}

// The enum-level `owned` default, read off which Unwrap methods exist.
TEST(State, DefaultsOwnedByTheFirstAttributedVariant) {
  struct Case {
    const char* source;
    // Whether `unwrap_a` is generated. In these cases a first attribute naming two of `owned`,
    // `ref` and `ref_mut` turns the default off, even when `owned` is one of them; naming one or
    // none leaves it on. The `ignore` case puts the attribute on B because ignoring A would remove
    // `unwrap_a` by itself.
    bool owned;
  } cases[] = {
      {"enum E { A, B }", true},
      {"enum E { #[unwrap(ref)] A, B }", true},
      {"enum E { #[unwrap(ref_mut)] A, B }", true},
      {"enum E { #[unwrap(ignore)] B, A }", true},
      {"enum E { #[unwrap(ref, ref_mut)] A, B }", false},
      {"enum E { #[unwrap(owned, ref_mut)] A, B }", false},
      {"enum E { B, #[unwrap(ref, ref_mut)] A, #[unwrap] C }", false},
      {"#[unwrap(owned)] enum E { #[unwrap(ref, ref_mut)] A, B }", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    auto out = testing::derive("Unwrap", c.source);
    // Must be an ASSERT: after a failed expansion the lookup below could find nothing and so pass
    // the cases that expect no method.
    ASSERT_EQ(out.kind, testing::Outcome::Kind::Tokens);
    EXPECT_EQ(out.find("unwrap_a") != nullptr, c.owned);
  }
}

// Each attribute holds the unknown parameter `x`, which would be a syntax error if it were read.
// Getting the panic instead shows that the union is refused first. One source carries the
// attributes of all three derives, so each of them finds its own.
TEST(State, RefusesUnionsBeforeReadingAttributes) {
  for (const char* derive : {"IsVariant", "Unwrap", "TryUnwrap"}) {
    SCOPED_TRACE(derive);
    EXPECT_TRUE(testing::panics_with(testing::derive(derive, "union U { #[is_variant(x)] #[unwrap(x)] #[try_unwrap(x)] a: u8 }"),
                                     "cannot derive(" + std::string(derive) + ") for union"));
  }
}

TEST(State, AddsWherePredicatesBeforeTheItemsOwn) {
  // The item's clause ends in a comma and has two predicates, to test both the order and the
  // joining. The result is dereferenced unchecked, so the source has to parse.
  const lang::ItemDefinition item =
      *lang::parse_item(testing::lex_source("struct S<T> where T: Copy, T: Clone, { t: T }").tokens);
  const lang::ItemGenerics g = add_extra_where_clauses(item.generics, lang::TokenStream(testing::lex_source(
                                                                           "where A: B, C: D").tokens));
  // The added predicates come first and in their own order, a single comma separates them from the
  // item's, and the item's trailing comma is gone.
  EXPECT_TRUE(lang::same_tokens(lang::to_token_stream(*g.where_clause),
                                testing::lex_source("where A: B, C: D, T: Copy, T: Clone").tokens));
  // Default generics have no where clause to extend, so one has to be created for the added
  // predicate.
  const lang::ItemGenerics bare = add_extra_where_clauses(lang::ItemGenerics(), testing::lex_source("where A: B").tokens);
  EXPECT_TRUE(lang::same_tokens(lang::to_token_stream(*bare.where_clause), testing::lex_source("where A: B").tokens));
}

}  // namespace
}  // namespace quenzel::utils
