// A generic reader of attribute arguments: items made of a head (a path, or
// any identifier including keywords such as `ref`) with an optional
// parenthesised list, or literals. There is no name-value form: an item ends
// after its head or after its list.
#pragma once

#include <utility>

#include "lang/one_of.hpp"
#include "lang/string.hpp"
#include "lang/syntax/tree.hpp"

namespace quenzel::utils::polyfill {

// A path, or a keyword taken as an identifier: `forward`, `a::b` and `Self`
// are paths; `ref`, `mut`, `type` and `true` are keywords.
class PathOrKeyword {
 public:
  PathOrKeyword(lang::SyntaxPath path) : v_(std::move(path)) {}
  PathOrKeyword(lang::Ident keyword) : v_(std::move(keyword)) {}
  // Copying, moving and dropping, and reading the alternatives, are out of
  // line: the OneOf's members are then compiled only with this file's body.
  PathOrKeyword(const PathOrKeyword&);
  PathOrKeyword(PathOrKeyword&&) noexcept;
  PathOrKeyword& operator=(const PathOrKeyword&);
  PathOrKeyword& operator=(PathOrKeyword&&) noexcept;
  ~PathOrKeyword();

  const lang::SyntaxPath* path() const;
  const lang::Ident* keyword() const;

  // A path that is exactly one identifier equal to `text`, or that keyword.
  bool is_ident(lang::Str text) const;
  // The keyword, or the single identifier of a one-identifier path.
  const lang::Ident* get_ident() const;
  // A keyword becomes the one-segment path of that identifier.
  lang::SyntaxPath to_path() const&;
  lang::SyntaxPath into_path() &&;

  void to_tokens(lang::TokenStream& out) const;
  // "expected ident" when neither a path nor an identifier starts here.
  static lang::SyntaxResult<PathOrKeyword> parse(lang::ParseInput& input);

 private:
  lang::OneOf<lang::SyntaxPath, lang::Ident> v_;
};

// A head with the tokens of its parenthesised list, unparsed.
struct MetaList {
  PathOrKeyword path;
  lang::TokenStream tokens;  // between the parentheses, which are not kept

  // Runs `parser` over the tokens as a complete input; leftovers are
  // refused by the syntax facility.
  template <class F>
  auto parse_args_with(F&& parser) const -> decltype(parser(std::declval<lang::ParseInput&>())) {
    return lang::parse_with(tokens, std::forward<F>(parser));
  }

  // The head, then a new parenthesis group (call-site span) around the tokens.
  void to_tokens(lang::TokenStream& out) const;
};

class Meta {
 public:
  Meta(PathOrKeyword path) : v_(std::move(path)) {}
  Meta(MetaList list) : v_(std::move(list)) {}
  Meta(const Meta&);
  Meta(Meta&&) noexcept;
  Meta& operator=(const Meta&);
  Meta& operator=(Meta&&) noexcept;
  ~Meta();

  // The head alone, or null for a list.
  const PathOrKeyword* path_only() const;
  const MetaList* list() const;
  // The head of either form.
  const PathOrKeyword& path() const { return list() ? list()->path : *path_only(); }

  void to_tokens(lang::TokenStream& out) const;
  // A head, and its list when a parenthesis group follows. A bracket or
  // brace group, or an `=`, is left in the input for the enclosing list.
  static lang::SyntaxResult<Meta> parse(lang::ParseInput& input);

 private:
  lang::OneOf<PathOrKeyword, MetaList> v_;
};

class NestedMeta {
 public:
  NestedMeta(Meta meta) : v_(std::move(meta)) {}
  NestedMeta(lang::SyntaxLiteral lit) : v_(std::move(lit)) {}
  NestedMeta(const NestedMeta&);
  NestedMeta(NestedMeta&&) noexcept;
  NestedMeta& operator=(const NestedMeta&);
  NestedMeta& operator=(NestedMeta&&) noexcept;
  ~NestedMeta();

  const Meta* meta() const;
  const lang::SyntaxLiteral* lit() const;

  // A literal (but `true`/`false` followed by `=` starts a Meta), else a
  // Meta starting with an identifier or `::`; otherwise
  // "expected identifier or literal".
  static lang::SyntaxResult<NestedMeta> parse(lang::ParseInput& input);

 private:
  lang::OneOf<Meta, lang::SyntaxLiteral> v_;
};

// Comma-separated items up to the end of the input, a trailing comma
// allowed. Out of line, so that each list's reading is compiled once.
lang::SyntaxResult<lang::SeparatedList<Meta>> parse_meta_list(lang::ParseInput& input);
lang::SyntaxResult<lang::SeparatedList<NestedMeta>> parse_nested_meta_list(lang::ParseInput& input);

}  // namespace quenzel::utils::polyfill
