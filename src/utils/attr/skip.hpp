// `skip` or `ignore`, remembering which of the two was written.
#pragma once

#include "lang/string.hpp"
#include "src/utils/attr/parse_multiple.hpp"

namespace quenzel::utils::attr::skip {

class Skip : public ParseMultiple<Skip> {
 public:
  // The keyword as written: "skip" or "ignore".
  lang::Str name() const { return keyword_; }

  // One path that is exactly `skip` or `ignore`; any other path gives
  // "only `skip`/`ignore` allowed here" over it.
  static SyntaxResult<Skip> parse(ParseInput& input);
  // Refused whatever the two keywords: "only single
  // `#[name(skip)]`/`#[name(ignore)]` attribute is allowed here".
  static SyntaxResult<Spanning<Skip>> merge_attrs(Spanning<Skip> prev, Spanning<Skip> next, const Ident& name);

  friend bool operator==(const Skip& a, const Skip& b) { return a.keyword_ == b.keyword_; }

 private:
  explicit Skip(lang::Str keyword) : keyword_(keyword) {}
  lang::Str keyword_;  // static text
};

}  // namespace quenzel::utils::attr::skip
