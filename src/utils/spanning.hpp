// A value together with the span of the tokens it was read from, so that a
// later error about the value can point at them.
#pragma once

#include <type_traits>
#include <utility>

#include "lang/optional.hpp"
#include "lang/tokens.hpp"

namespace quenzel::utils::spanning {

template <class T>
inline constexpr bool is_optional = false;
template <class U>
inline constexpr bool is_optional<lang::Optional<U>> = true;

template <class T>
class Spanning {
 public:
  using Item = std::remove_reference_t<T>;

  // `T` may be a reference (`Spanning<const Types&>`, from `as_ref`); the
  // referenced value then outlives the Spanning.
  Spanning(T item, lang::Span span) : span_(span), item_(std::forward<T>(item)) {}

  lang::Span span() const { return span_; }

  T into_inner() && { return std::forward<T>(item_); }

  Spanning<const Item&> as_ref() const { return Spanning<const Item&>(item_, span_); }

  // The function runs exactly once; the span stays as it was.
  template <class F>
  auto map(F&& f) && -> Spanning<std::invoke_result_t<F, T&&>> {
    using U = std::invoke_result_t<F, T&&>;
    return Spanning<U>(std::forward<F>(f)(std::forward<T>(item_)), span_);
  }

  // Spanning<Optional<U>> to Optional<Spanning<U>>: absent drops the span.
  // The constraint names no member of Item: clang 14 checks it as soon as
  // the class is instantiated.
  auto transpose() &&
    requires is_optional<std::remove_cv_t<Item>>
  {
    using U = typename Item::value_type;
    if (!item_) return lang::Optional<Spanning<U>>();
    return lang::Optional<Spanning<U>>(Spanning<U>(std::move(*item_), span_));
  }

  Spanning clone() const { return *this; }

  // Read access wherever the item is read.
  const Item& operator*() const { return item_; }
  Item& operator*() { return item_; }
  const Item* operator->() const { return &item_; }
  Item* operator->() { return &item_; }

 private:
  lang::Span span_;
  T item_;
};

template <class T>
Spanning(T, lang::Span) -> Spanning<T>;

}  // namespace quenzel::utils::spanning
