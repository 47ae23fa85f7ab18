// The kinds read through FieldConversion and Conversion: grammar, the
// fall-back among alternatives, repeats, and the conversions between them.
#include "src/utils/attr/field_conversion.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "src/utils/attr/attr_test_support.hpp"

namespace quenzel::utils::attr {
namespace {

using conversion::Conversion;
using empty::Empty;
using field_conversion::FieldConversion;
using forward::Forward;
using skip::Skip;
using testing::name;
using testing::error_text;
using testing::read_error;
using testing::read_item;
using types::Types;

// "empty", "skip", "ignore", "forward", or "types: <list>".
std::string describe(const FieldConversion& value) {
  if (value.is<Empty>()) return "empty";
  // The name is the keyword as written, so `skip` and `ignore` stay distinguishable although they
  // are one kind.
  if (const Skip* s = value.get<Skip>()) return std::string(s->name());
  if (value.is<Forward>()) return "forward";
  // With the other three kinds ruled out, the value must hold Types, so the pointer is not null.
  return "types: " + lang::to_string(value.get<Types>()->types);
}

// A keyword counts only when it stands alone. `skip,` already falls through to the type list,
// which keeps the trailing comma, and `Skip` is a type because case matters. `#[from()]` is not
// the bare form but a list with no types.
TEST(FieldConversion, GrammarTriesEachAlternativeInTurn) {
  struct Case {
    const char* attr;
    const char* value;
  };
  const Case cases[] = {
      {"#[from]", "empty"},
      {"#[from()]", "types: "},
      {"#[from(skip)]", "skip"},
      {"#[from(ignore)]", "ignore"},
      {"#[from(forward)]", "forward"},
      {"#[from[forward]]", "forward"},
      // Keywords followed by more are type lists, not attribute errors.
      {"#[from(forward, Foo)]", "types: forward, Foo"},
      {"#[from(skip, Foo)]", "types: skip, Foo"},
      {"#[from(skip,)]", "types: skip,"},
      {"#[from(Skip)]", "types: Skip"},
      {"#[from(::skip)]", "types: ::skip"},
      {"#[from(Box<dyn Error + Send>)]", "types: Box<dyn Error + Send>"},
      {"#[from(bool, (i32, &'a str), [u8; 4],)]", "types: bool, (i32, &'a str), [u8; 4],"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attr);
    // Attributes are read from a whole item, so each one is put on a dummy struct.
    auto read = read_item(std::string(c.attr) + " struct S;");
    auto result = FieldConversion::parse_attrs(read.attrs(), name("from"));
    ASSERT_TRUE(result) << result.error().message();
    ASSERT_TRUE(result->has_value());
    // The three stars go through the result, the optional and the span wrapper.
    EXPECT_EQ(describe(***result), c.value);
  }
}

// Each alternative's failure is dropped except the last one's. In `#[from(skip ignore)]` the type
// list takes `skip` as a type and then wants a comma where `ignore` stands, at columns 13 to 18;
// the end column printed, 19, is one past the last character.
TEST(FieldConversion, OnlyTheTypeListErrorReachesTheUser) {
  const char* cases[][2] = {
      {"#[from = \"x\"]", "expected parentheses: #[from(...)] @ 1:8-1:9"},
      {"#[from(A B)]", "expected `,` @ 1:10-1:11"},
      {"#[from(skip ignore)]", "expected `,` @ 1:13-1:19"},
  };
  for (auto& [attr, error] : cases)
    EXPECT_EQ(read_error<FieldConversion>(std::string(attr) + " struct S;", "from"), error);
}

// With no Empty or Skip among its alternatives, this kind reads `skip` as a type of that name and
// has no reading for the bare attribute.
TEST(Conversion, ForwardOrTypeList) {
  struct Case {
    const char* attr;
    const char* value;  // "forward" or the list
  };
  const Case cases[] = {
      {"#[as_ref(forward)]", "forward"},
      {"#[as_ref()]", ""},
      {"#[as_ref(str, [u8])]", "str, [u8]"},
      // The item level has no skip kind.
      {"#[as_ref(skip)]", "skip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attr);
    auto read = read_item(std::string(c.attr) + " struct S;");
    auto result = Conversion::parse_attrs(read.attrs(), name("as_ref"));
    ASSERT_TRUE(result && result->has_value()) << result.error().message();
    const Conversion& value = ***result;
    EXPECT_EQ(value.is<Forward>() ? "forward" : lang::to_string(value.get<Types>()->types), c.value);
  }
  // The bare form falls through to the type list, whose error covers just the name: `as_ref` fills
  // columns 3 to 8.
  EXPECT_EQ(read_error<Conversion>("#[as_ref] struct S;", "as_ref"),
            "expected attribute arguments in parentheses: #[as_ref(...)] @ 1:3-1:9");
}

// Two occurrences on one level, earlier by later: the message, or the
// merged value. Every error points at the later attribute, on line 2.
TEST(FieldConversion, MergeOfTwoOccurrences) {
  // Different kinds are refused before either kind's own merge rule is asked, so this one message
  // covers every cell off the diagonal.
  const std::string kind = "only single kind of `#[from(...)]` attribute is allowed here";
  // The order here is also the order of the rows and columns of the table below.
  const char* forms[] = {"#[from]", "#[from(skip)]", "#[from(forward)]", "#[from(i32)]"};
  // Rows are the earlier attribute, columns the later one. On the diagonal each kind applies its
  // own rule, and only type lists merge. Repeated types are kept, so `i32` twice gives `i32, i32`.
  const std::string expected[4][4] = {
      {"only single `#[from]` attribute is allowed here", kind, kind, kind},
      {kind, "only single `#[from(skip)]`/`#[from(ignore)]` attribute is allowed here", kind, kind},
      {kind, kind, "only single `#[from(...)]` attribute is allowed here", kind},
      {kind, kind, kind, "types: i32, i32"},
  };
  for (int earlier = 0; earlier < 4; ++earlier) {
    for (int later = 0; later < 4; ++later) {
      const std::string source = std::string(forms[earlier]) + "\n" + forms[later] + "\nstruct S;";
      SCOPED_TRACE(source);
      auto read = read_item(source);
      auto result = FieldConversion::parse_attrs(read.attrs(), name("from"));
      const std::string& want = expected[earlier][later];
      if (want.starts_with("types")) {
        ASSERT_TRUE(result) << result.error().message();
        EXPECT_EQ(describe(***result), want);
        // A merged value spans both attributes, from the start of the first to the end of the
        // second: `#[from(i32)]` has 12 characters, so the end is column 13.
        EXPECT_EQ(read.where((*result)->span()), "1:1-2:13");
        continue;
      }
      // The end column is one past the attribute's length: `#[from]` has 7 characters and ends at
      // 2:8.
      EXPECT_EQ(error_text(read, result), want + " @ 2:1-2:" + std::to_string(std::strlen(forms[later]) + 1));
    }
  }
}

// The two keywords are one kind, so mixing them gives the repeat error and not the one about
// different kinds. The error covers the second attribute only, which starts at column 17 after 15
// characters and a space.
TEST(FieldConversion, SkipRepeatFailsWhateverTheKeywords) {
  EXPECT_EQ(read_error<FieldConversion>("#[from(ignore)] #[from(skip)] struct S;", "from"),
            "only single `#[from(skip)]`/`#[from(ignore)]` attribute is allowed here @ 1:17-1:30");
}

// The same rules on one line and without Empty and Skip. Two `forward` attributes are refused as a
// repeat, while three lists merge into one.
TEST(Conversion, MergeOfTwoOccurrences) {
  const std::string kind = "only single kind of `#[from(...)]` attribute is allowed here";
  struct Case {
    const char* source;
    const char* message;  // empty: merged into the list
    const char* where;
  };
  // The table borrows the characters of `kind`, which therefore has to outlive it. In the last row
  // the empty list in the middle adds neither a type nor a stray comma, and the span still runs
  // from the first attribute to the third.
  const Case cases[] = {
      {"#[from(forward)] #[from(i32)]", kind.c_str(), "1:18-1:30"},
      {"#[from(i32)] #[from(forward)]", kind.c_str(), "1:14-1:30"},
      {"#[from(forward)] #[from(forward)]", "only single `#[from(...)]` attribute is allowed here", "1:18-1:34"},
      {"#[from(i32)] #[from()] #[from(u8)]", "", "1:1-1:35"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    auto read = read_item(std::string(c.source) + " struct S;");
    auto result = Conversion::parse_attrs(read.attrs(), name("from"));
    if (*c.message == '\0') {
      ASSERT_TRUE(result && result->has_value()) << result.error().message();
      EXPECT_EQ(lang::to_string((**result)->get<Types>()->types), "i32, u8");
      EXPECT_EQ(read.where((*result)->span()), c.where);
      continue;
    }
    EXPECT_EQ(error_text(read, result), std::string(c.message) + " @ " + c.where);
  }
}

TEST(FieldConversion, ConversionsToAndFromConversion) {
  auto read = read_item("#[from(u8, u16)] struct S;");
  auto list = Conversion::parse_attrs(read.attrs(), name("from"));
  ASSERT_TRUE(list && list->has_value());

  FieldConversion from_list = std::move(**list).into_inner();
  ASSERT_TRUE(from_list.is<Types>());
  EXPECT_EQ(lang::to_string(from_list.get<Types>()->types), "u8, u16");
  EXPECT_TRUE(FieldConversion(Conversion(Forward{})).is<Forward>());

  lang::Optional<Conversion> back = from_list.to_conversion();
  ASSERT_TRUE(back && back->is<Types>());
  EXPECT_EQ(lang::to_string(back->get<Types>()->types), "u8, u16");
  EXPECT_TRUE(FieldConversion(Forward{}).to_conversion()->is<Forward>());
  EXPECT_FALSE(FieldConversion(Empty{}).to_conversion());

  auto skip = read_item("#[from(ignore)] struct S;");
  auto skipped = FieldConversion::parse_attrs(skip.attrs(), name("from"));
  ASSERT_TRUE(skipped && skipped->has_value());
  EXPECT_FALSE((**skipped)->to_conversion());
  // Through the Either form and back, alternative by alternative.
  FieldConversion round = FieldConversion(FieldConversion(***skipped).into_either());
  ASSERT_TRUE(round.is<Skip>());
  EXPECT_EQ(round.get<Skip>()->name(), "ignore");
}

// Malformed arguments end in one error or a value, never anything else.
TEST(FieldConversion, MalformedArgumentsNeverThrow) {
  // Not every entry has to fail: `()` inside the parentheses is a valid type, for instance. The
  // test only asks that reading ends in a value or in an error with a message.
  const char* attrs[] = {
      "#[from(,)]",        "#[from(::)]",          "#[from(<>)]",        "#[from(forward,,)]",
      "#[from(types(1))]", "#[from(&)]",           "#[from(skip skip)]", "#[from(Vec<)]",
      "#[from(fn(->))]",   "#[from(dyn + + Send)]", "#[from(= x)]",       "#[from(#)]",
      "#[from(())]",       "#[from([u8;])]",       "#[from(impl)]",      "#[from('a)]",
  };
  for (const char* attr : attrs) {
    SCOPED_TRACE(attr);
    // Stands outside the no-throw check and throws when the source does not lex or parse as an
    // item. Entries may therefore be malformed only inside the arguments, with their parentheses
    // and brackets balanced.
    auto read = read_item(std::string(attr) + " struct S;");
    EXPECT_NO_THROW({
      auto a = FieldConversion::parse_attrs(read.attrs(), name("from"));
      auto b = Conversion::parse_attrs(read.attrs(), name("from"));
      EXPECT_TRUE(a || !a.error().message().empty());
      EXPECT_TRUE(b || !b.error().message().empty());
    });
  }
}

}  // namespace
}  // namespace quenzel::utils::attr
