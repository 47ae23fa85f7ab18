// TokenTemplate: generated code written as a template of Rust tokens.
//
//   quote("impl #ig quenzel::core::convert::From<#ty> for #ident #tg #where_clause {"
//         "  #[inline] fn from(value: #ty) -> Self { #body }"
//         "}",
//         {{"ig", ig}, {"ty", ty}, {"ident", ident}, {"tg", tg}, {"where_clause", wc}, {"body", body}});
//
// Template syntax:
//   #name          the tokens of the argument `name`
//   #( ... )*      the contents once per element of the list arguments used
//   #( ... ),*     inside; the same with a separator between repeats (any
//                  single punctuation character may stand for `,`)
//   # otherwise    a literal `#`, so `#[inline]` and `#[doc = ...]` work
// Every list argument used inside one repetition must have the same length;
// a plain argument inside a repetition repeats each time. Repetitions nest
// over lists of lists. Template tokens carry the call-site span; interpolated
// tokens keep their own spans.
//
// What can be interpolated (`Interpolate`): anything `ToTokens` (tokens,
// trees, identifiers, literals, syntax nodes, records with `to_tokens`);
// text (`String`, `Str`, a C string) as one string
// literal; `Optional<T>`, which gives nothing when absent; a pointer
// to a `ToTokens` value, which gives nothing when null. A
// `Vec` or `Slice` of those (or of lists) is a list for repetitions.
//
// Arguments are borrowed for the one call. Mistakes in a template (an
// unknown name, a list outside a repetition, lists of unequal length,
// malformed text) are bugs in the library and end the call in a panic.
#pragma once

#include <concepts>
#include <cstddef>
#include <initializer_list>

#include "lang/optional.hpp"
#include "lang/string.hpp"
#include "lang/tokens.hpp"
#include "lang/vec.hpp"

namespace quenzel::lang {

namespace detail {
template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<Optional<T>> : std::true_type {};

template <class T>
constexpr bool is_single = ToTokens<T> || std::convertible_to<const T&, Str>;
template <class T>
constexpr bool is_interpolate = is_single<T>;
template <class T>
constexpr bool is_interpolate<Optional<T>> = is_single<T>;
template <class T>
constexpr bool is_interpolate<const T*> = ToTokens<T> || is_single<const T*>;

template <class T>
constexpr bool is_list = false;
template <class T>
constexpr bool is_list<Vec<T>> = is_interpolate<T> || is_list<T>;
template <class T>
constexpr bool is_list<Slice<T>> = is_interpolate<T> || is_list<T>;
}  // namespace detail

template <class T>
concept Interpolate = detail::is_interpolate<T>;

// A list argument, for repetitions: a `Vec` or `Slice` of values or of lists.
template <class T>
concept TemplateList = detail::is_list<T>;

// A borrowed view of one argument: a value to interpolate or a list.
class TemplateValue {
 public:
  template <class T>
    requires Interpolate<T> || TemplateList<T>
  TemplateValue(const T& value) : ptr_(&value), ops_(&ops_of<T>) {}

  bool is_list() const { return ops_->append == nullptr; }
  void append_to(TokenStream& out) const { ops_->append(ptr_, out); }
  std::size_t size() const { return ops_->size(ptr_); }
  TemplateValue operator[](std::size_t i) const { return ops_->element(ptr_, i); }

 private:
  struct Ops {
    void (*append)(const void*, TokenStream&);  // null for a list
    std::size_t (*size)(const void*);
    TemplateValue (*element)(const void*, std::size_t);
  };

  static void append_text(Str text, TokenStream& out);

  template <class T>
  static void append_value(const T& v, TokenStream& out) {
    if constexpr (ToTokens<T>) {
      v.to_tokens(out);
    } else if constexpr (std::convertible_to<const T&, Str>) {
      append_text(Str(v), out);
    } else if (v) {
      append_value(*v, out);
    }
  }

  template <class T>
  static constexpr Ops make_ops() {
    if constexpr (TemplateList<T>) {
      return {nullptr, [](const void* p) { return static_cast<const T*>(p)->size(); },
              [](const void* p, std::size_t i) { return TemplateValue((*static_cast<const T*>(p))[i]); }};
    } else {
      return {[](const void* p, TokenStream& out) { append_value(*static_cast<const T*>(p), out); }, nullptr,
              nullptr};
    }
  }
  template <class T>
  static constexpr Ops ops_of = make_ops<T>();

  const void* ptr_;
  const Ops* ops_;
};

struct TemplateArg {
  Str name;
  TemplateValue value;
};

namespace detail {
struct TemplateProgram;
}

// A template, lexed once per process for each distinct text (so `quote`
// costs a table look-up, not a lexer run); expand it as often as needed.
// Safe to build, share and expand on several threads at once: one kept in
// a static saves the look-up too.
class TokenTemplate {
 public:
  explicit TokenTemplate(Str text);

  TokenStream expand(std::initializer_list<TemplateArg> args = {}) const;
  void expand_into(TokenStream& out, std::initializer_list<TemplateArg> args = {}) const;

 private:
  const detail::TemplateProgram* program_;
};

// Lexes and expands a template in one step.
TokenStream quote(Str text, std::initializer_list<TemplateArg> args = {});

// An identifier made from text (`r#` in front makes a raw identifier).
// Text that is no identifier ends the call in a panic.
Ident format_identifier(Str text, Span span = Span::call_site());

}  // namespace quenzel::lang
