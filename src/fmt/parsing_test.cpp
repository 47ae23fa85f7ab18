#include "src/fmt/parsing.hpp"

#include <gtest/gtest.h>

#include <string>

#include "lang/unicode.hpp"

namespace quenzel::fmt::parsing {
namespace {

std::string arg_text(const Argument& a) {
  return a.kind == Argument::Kind::Integer ? std::to_string(a.integer) : std::string(a.identifier);
}

std::string count_text(const Count& c) {
  // The `$` marks a parameter: `{:5}` renders its width as `5` and `{:5$}` as `5$`, though both
  // carry an integer.
  return c.kind == Count::Kind::Integer ? std::to_string(c.integer) : arg_text(c.parameter) + "$";
}

// Indexed with the value of a `Type`, so the names must stand in the order of the `Type::Value`
// enumerators.
constexpr const char* kTypeNames[] = {"Display", "Debug",   "LowerDebug", "UpperDebug", "Octal",   "LowerHex",
                                      "UpperHex", "Pointer", "Binary",     "LowerExp",   "UpperExp"};

// Each placeholder as `{arg :fill align sign # 0 width .precision type}`,
// with only the parts present; `{arg}` has no spec at all.
std::string describe(const lang::Optional<FormatString>& s) {
  if (!s) return "none";
  lang::String out;
  for (const Format& f : s->formats) {
    out += "{";
    if (f.arg) out += arg_text(*f.arg);
    if (const lang::Optional<FormatSpec>& spec = f.spec) {
      out += ":";
      if (spec->align) {
        if (spec->align->fill) {
          out += "fill=";
          lang::unicode::append_utf8(out, *spec->align->fill);
          out += " ";
        }
        out += spec->align->align == Align::Left ? "left " : spec->align->align == Align::Center ? "center " : "right ";
      }
      if (spec->sign) out += *spec->sign == Sign::Plus ? "plus " : "minus ";
      if (spec->alternate) out += "alt ";
      if (spec->zero_padding) out += "zero ";
      if (spec->width) out += "width=" + count_text(*spec->width) + " ";
      if (spec->precision)
        out += "prec=" +
               (spec->precision->kind == Precision::Kind::Star ? std::string("*") : count_text(spec->precision->count)) +
               " ";
      out += kTypeNames[spec->ty];
    }
    out += "}";
  }
  return out.empty() ? "no placeholder" : out;
}

// In `{{{x}}}` the escape `{{` is taken first, then `{x}`, then `}}`. In `{:00$}` the first `0` is
// followed by another `0` and so is the flag, which leaves `0$` as the width. The last width is
// the largest 64-bit value, the edge of the overflow check.
TEST(FormatString, ReadsPlaceholdersAndTheirOptions) {
  const struct {
    const char* input;
    const char* expected;
  } cases[] = {
      {"", "no placeholder"},
      {"abc", "no placeholder"},
      {"{{}}", "no placeholder"},
      {"{{x}}", "no placeholder"},
      {"{{{x}}}", "{x}"},
      {"a{b}c{{d}}e", "{b}"},
      {"{}", "{}"},
      {"{:}", "{:Display}"},
      {"{0}", "{0}"},
      {"{007}", "{7}"},
      {"{x} {_0} {type} {é}", "{x}{_0}{type}{é}"},
      // A `0` before `$` is the width parameter, not the flag.
      {"{:0$}", "{:width=0$ Display}"},
      {"{:00$}", "{:zero width=0$ Display}"},
      {"{:05}", "{:zero width=5 Display}"},
      {"{:0}", "{:zero Display}"},
      // A word is a width only with `$`.
      {"{:x}", "{:LowerHex}"},
      {"{:x$}", "{:width=x$ Display}"},
      {"{:width$}", "{:width=width$ Display}"},
      {"{:*^10.3}", "{:fill=* center width=10 prec=3 Display}"},
      {"{:<<}", "{:fill=< left Display}"},
      {"{:<5}", "{:left width=5 Display}"},
      {"{:}<}", "{:fill=} left Display}"},
      {"{:.*}", "{:prec=* Display}"},
      {"{:.prec$}", "{:prec=prec$ Display}"},
      {"{:+#x}", "{:plus alt LowerHex}"},
      {"{:-e}", "{:minus LowerExp}"},
      {"{:x?}", "{:LowerDebug}"},
      {"{:#X?}", "{:alt UpperDebug}"},
      {"{:?} {x:p} {:b} {:o} {:X} {:E}", "{:Debug}{x:Pointer}{:Binary}{:Octal}{:UpperHex}{:UpperExp}"},
      {"{:18446744073709551615}", "{:width=18446744073709551615 Display}"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(format_string(c.input)), c.expected) << c.input;
}

// `{0x}` reads the integer 0 and then finds `x` where `:` or `}` must stand; the twenty nines
// exceed a 64-bit size. `ok {} {` fails although its first placeholder is good, since the
// placeholders already collected are dropped with the rest.
TEST(FormatString, AStringThatDoesNotMatchAsAWholeGivesNothing) {
  for (const char* input : {"{_}", "{ x }", "{0x}", "{:d}", "{:.}", "{", "}", "a}b", "{x", "{:x?x}", "r#{x}}",
                            "{r#x}", "{99999999999999999999}", "{:99999999999999999999}", "ok {} {"})
    EXPECT_EQ(describe(format_string(input)), "none") << input;
}

TEST(FormatString, OnePlaceholderAtTheStart) {
  lang::Optional<FormatMatch> m = format("{x} ");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->rest, " ");
  ASSERT_TRUE(m->format.arg);
  EXPECT_EQ(m->format.arg->identifier, "x");
  EXPECT_FALSE(format(" {x}"));
  EXPECT_FALSE(format("{{x}}"));
}

TEST(FormatString, TypesNameTheirTraits) {
  EXPECT_EQ(Type(Type::LowerDebug).trait_name(), "Debug");
  EXPECT_EQ(Type(Type::UpperDebug).trait_name(), "Debug");
  EXPECT_EQ(Type(Type::Debug).trait_name(), "Debug");
  EXPECT_EQ(Type(Type::Pointer).trait_name(), "Pointer");
  EXPECT_FALSE(Type(Type::LowerDebug).is_trivial());
  EXPECT_TRUE(Type(Type::Debug).is_trivial());
}

}  // namespace
}  // namespace quenzel::fmt::parsing
