#include "src/utils/attr/parse_multiple.hpp"

#include <gtest/gtest.h>

#include "src/utils/attr/attr_test_support.hpp"
#include "src/utils/attr/conversion.hpp"
#include "src/utils/attr/field_conversion.hpp"

namespace quenzel::utils::attr {
namespace {

using conversion::Conversion;
using field_conversion::FieldConversion;
using forward::Forward;
using skip::Skip;
using testing::name;
using testing::read_error;
using testing::read_item;
using types::Types;

TEST(ParseMultiple, ReadsOnlyAttributesNamedExactly) {
  // None of these is `#[from(...)]`; a look at their arguments would fail.
  auto read = read_item(
      "#[doc = \"x\"] #[other(+)] #[from::x(+)] #[::from(+)] #[r#from(+)] #[fromx(+)]\n"
      "struct S;");
  auto result = FieldConversion::parse_attrs(read.attrs(), name("from"));
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_FALSE(result->has_value());
}

TEST(ParseMultiple, ValueCarriesTheSpanOfItsWholeAttribute) {
  auto read = read_item("#[doc = \"x\"]\n  #[as_ref(i32)] struct S;");
  auto result = Conversion::parse_attrs(read.attrs(), name("as_ref"));
  ASSERT_TRUE(result && result->has_value());
  EXPECT_EQ(read.where((*result)->span()), "2:3-2:17");
}

TEST(ParseMultiple, TypeListsMergeInSourceOrderOverTheJoinedSpan) {
  auto read = read_item(
      "#[from(bool, char)]\n"
      "#[doc = \"between\"]\n"
      "#[from(String,)]\n"
      "#[from(u8)]\n"
      "struct S;");
  auto result = FieldConversion::parse_attrs(read.attrs(), name("from"));
  ASSERT_TRUE(result && result->has_value()) << result.error().message();
  const Types* list = (**result)->get<Types>();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(lang::to_string(list->types), "bool, char, String, u8");
  EXPECT_EQ(read.where((*result)->span()), "1:1-4:12");
}

// The first error in source order is the only one: a parse error comes
// before any merge involving its attribute, a merge error is at the later
// attribute.
TEST(ParseMultiple, FirstErrorInSourceOrderIsTheOnlyOne) {
  struct Case {
    lang::String (*read)(lang::Str, lang::Str);
    const char* source;
    const char* error;
  };
  const Case cases[] = {
      // A malformed first occurrence: the second is never read.
      {read_error<FieldConversion>, "#[from(A B)]\n#[from(C D)]\nstruct S;", "expected `,` @ 1:10-1:11"},
      // `forward` then a malformed list: a merge would say "only single kind".
      {read_error<Conversion>, "#[from(forward)]\n#[from(A B)]\nstruct S;", "expected `,` @ 2:10-2:11"},
      {read_error<FieldConversion>, "#[from(i32)]\n#[from(forward)]\n#[from]\nstruct S;",
       "only single kind of `#[from(...)]` attribute is allowed here @ 2:1-2:17"},
      // The default merge refuses the later occurrence.
      {read_error<Forward>, "#[from(forward)]\n #[from(forward)] struct S;",
       "only single `#[from(...)]` attribute is allowed here @ 2:2-2:18"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.read(c.source, "from"), c.error) << c.source;
}

// The syntax facility's messages that users meet on the default path: a
// kind read alone (`Forward`), and a type list as the last alternative.
TEST(ParseMultiple, DefaultParseRefusesOtherFormsWithTheSyntaxFacilityMessages) {
  const char* cases[][2] = {
      {"#[from]", "expected attribute arguments in parentheses: #[from(...)] @ 1:3-1:7"},
      {"#[from = \"x\"]", "expected parentheses: #[from(...)] @ 1:8-1:9"},
      {"#[from(forward x)]", "unexpected token @ 1:16-1:17"},
      {"#[from(forward, forward)]", "unexpected token @ 1:15-1:16"},
      {"#[from(fwd)]", "only `forward` allowed here @ 1:8-1:11"},
      {"#[from(a::forward)]", "only `forward` allowed here @ 1:8-1:18"},
      {"#[from()]", "unexpected end of input, expected identifier @ 1:8-1:9"},
  };
  for (auto& [attr, error] : cases) EXPECT_EQ(read_error<Forward>(std::string(attr) + " struct S;", "from"), error);
  // A refused path is one node error: one joined span, not a start and an end.
  auto read = read_item("#[from(a::forward)] struct S;");
  auto refused = Forward::parse_attrs(read.attrs(), name("from"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().start(), refused.error().end());
  // Any delimiter of the list is read alike.
  for (const char* source : {"#[from(forward)] struct S;", "#[from[forward]] struct S;", "#[from{forward}] struct S;"})
    EXPECT_EQ(read_error<Forward>(source, "from"), "ok");
}

TEST(ParseMultiple, MergeOptAttrs) {
  auto read = read_item("#[into(skip)]\n#[into(ignore)] struct S;");
  auto first = Spanning<Skip>(*Skip::parse_attr_with(read.attrs()[0], PlainParser{}), read.attrs()[0].span());
  auto second = Spanning<Skip>(*Skip::parse_attr_with(read.attrs()[1], PlainParser{}), read.attrs()[1].span());

  auto none = Skip::merge_opt_attrs(lang::nullopt, lang::nullopt, name("into"));
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->has_value());

  auto only_later = Skip::merge_opt_attrs(lang::nullopt, second, name("into"));
  ASSERT_TRUE(only_later && only_later->has_value());
  EXPECT_EQ((**only_later)->name(), "ignore");
  EXPECT_EQ(read.where((*only_later)->span()), "2:1-2:16");

  auto only_earlier = Skip::merge_opt_attrs(first, lang::nullopt, name("into"));
  ASSERT_TRUE(only_earlier && only_earlier->has_value());
  EXPECT_EQ((**only_earlier)->name(), "skip");

  auto both = Skip::merge_opt_attrs(first, second, name("into"));
  ASSERT_FALSE(both);
  EXPECT_EQ(both.error().message(), "only single `#[into(skip)]`/`#[into(ignore)]` attribute is allowed here");
  EXPECT_EQ(read.where(both.error()), "2:1-2:16");
}

// A hook that, like the retired-syntax checks, treats one requested kind
// specially: it must be handed down through the compositions to `Types`
// alone, and only where the type list is actually read.
struct RefuseLegacy {
  lang::Vec<std::string>* asked;
  template <class K>
  SyntaxResult<K> parse(ParseInput& input) const {
    if constexpr (std::is_same_v<K, Types>) {
      asked->push_back("Types");
      if (input.peek_keyword("legacy")) return input.error("legacy form");
    } else if constexpr (std::is_same_v<K, Forward>) {
      asked->push_back("Forward");
    } else if constexpr (std::is_same_v<K, Skip>) {
      asked->push_back("Skip");
    }
    return K::parse(input);
  }
};

TEST(ParseMultiple, HookIsAskedForEachKindInTurnAndRecognisesItByType) {
  lang::Vec<std::string> asked;
  RefuseLegacy hook{&asked};

  auto legacy = read_item("#[from(legacy(u8))] struct S;");
  auto refused = FieldConversion::parse_attrs_with(legacy.attrs(), name("from"), hook);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "legacy form");
  EXPECT_EQ(legacy.where(refused.error()), "1:8-1:14");
  EXPECT_EQ(asked, (lang::Vec<std::string>{"Skip", "Forward", "Types"}));

  asked.clear();
  auto fwd = read_item("#[from(forward)] struct S;");
  auto forwarded = Conversion::parse_attrs_with(fwd.attrs(), name("from"), hook);
  ASSERT_TRUE(forwarded && forwarded->has_value());
  EXPECT_TRUE((**forwarded)->is<Forward>());
  EXPECT_EQ(asked, (lang::Vec<std::string>{"Forward"}));

  // The bare form is decided without the hook.
  asked.clear();
  auto bare = read_item("#[from] struct S;");
  auto empty = FieldConversion::parse_attrs_with(bare.attrs(), name("from"), hook);
  ASSERT_TRUE(empty && empty->has_value());
  EXPECT_TRUE((**empty)->is<empty::Empty>());
  EXPECT_TRUE(asked.empty());
}

}  // namespace
}  // namespace quenzel::utils::attr
