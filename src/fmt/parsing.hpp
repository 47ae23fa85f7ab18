// Format strings, as the formatting macros of the language read them: which
// placeholders a string holds, what each one names, and its options. The
// parser never reports anything; a string that does not match as a whole
// gives nothing, and the compiler checks it when it compiles the output.
//
// Texts inside the records are views into the parsed string.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lang/optional.hpp"
#include "lang/string.hpp"
#include "lang/vec.hpp"

namespace quenzel::fmt::parsing {

// The argument of a placeholder or a `$` parameter: `{0}`, `{name}`.
struct Argument {
  enum class Kind : std::uint8_t { Integer, Identifier };
  Kind kind = Kind::Integer;
  std::size_t integer = 0;
  lang::Str identifier;

  bool operator==(const Argument&) const = default;
};

enum class Align : std::uint8_t { Left, Center, Right };
enum class Sign : std::uint8_t { Plus, Minus };
struct Alternate {
  bool operator==(const Alternate&) const = default;
};
struct ZeroPadding {
  bool operator==(const ZeroPadding&) const = default;
};

struct Count {
  enum class Kind : std::uint8_t { Integer, Parameter };
  Kind kind = Kind::Integer;
  std::size_t integer = 0;
  Argument parameter;

  bool operator==(const Count&) const = default;
};

struct Precision {
  enum class Kind : std::uint8_t { Count, Star };
  Kind kind = Kind::Star;
  parsing::Count count;

  bool operator==(const Precision&) const = default;
};

class Type {
 public:
  enum Value : std::uint8_t {
    Display,
    Debug,
    LowerDebug,
    UpperDebug,
    Octal,
    LowerHex,
    UpperHex,
    Pointer,
    Binary,
    LowerExp,
    UpperExp
  };

  constexpr Type(Value value) : value_(value) {}
  constexpr operator Value() const { return value_; }

  // "Display", "Debug" (for all three Debug forms), "Octal", ...
  lang::Str trait_name() const;
  // False for `x?` and `X?`, which count as a formatting option.
  bool is_trivial() const { return value_ != LowerDebug && value_ != UpperDebug; }

 private:
  Value value_;
};

struct FillAlign {
  lang::Optional<char32_t> fill;
  parsing::Align align = Align::Left;

  bool operator==(const FillAlign&) const = default;
};

// What follows the `:` of a placeholder.
struct FormatSpec {
  lang::Optional<FillAlign> align;
  lang::Optional<parsing::Sign> sign;
  lang::Optional<parsing::Alternate> alternate;
  lang::Optional<parsing::ZeroPadding> zero_padding;
  lang::Optional<Count> width;
  lang::Optional<parsing::Precision> precision;
  Type ty = Type::Display;

  bool operator==(const FormatSpec&) const = default;
};

// One placeholder `{...}`; `{:}` has a spec, `{}` none.
struct Format {
  lang::Optional<Argument> arg;
  lang::Optional<FormatSpec> spec;

  bool operator==(const Format&) const = default;
};

struct FormatString {
  lang::Vec<Format> formats;  // escapes and text leave none
};

struct FormatMatch {
  lang::Str rest;
  Format format;
};

// The whole input as a format string; nothing unless all of it matches.
lang::Optional<FormatString> format_string(lang::Str input);
// One placeholder at the very start of the input, and the text after it.
lang::Optional<FormatMatch> format(lang::Str input);

}  // namespace quenzel::fmt::parsing
