// An attribute kind that is one of several kinds: read and merged as a
// nested Either (`Either<A, Either<B, C>>`, so A is tried first and only the
// last alternative's error reaches the user), held flat so that callers ask
// `get<B>()` instead of walking the nesting.
#pragma once

#include <type_traits>
#include <utility>

#include "lang/one_of.hpp"
#include "src/utils/attr/parse_multiple.hpp"
#include "src/utils/either.hpp"

namespace quenzel::utils::attr {

namespace detail {

// How a value of one leaf kind sits inside a nested Either E, and back.
template <class E>
struct Nesting {
  template <class T>
  static constexpr bool holds = std::is_same_v<E, T>;
  static E nest(E value) { return value; }
  template <class V>
  static V flatten(E&& value) {
    return V(std::move(value));
  }
};

template <class L, class R>
struct Nesting<either::Either<L, R>> {
  using E = either::Either<L, R>;
  template <class T>
  static constexpr bool holds = Nesting<L>::template holds<T> || Nesting<R>::template holds<T>;
  template <class T>
  static E nest(T value) {
    if constexpr (Nesting<L>::template holds<T>)
      return E::Left(Nesting<L>::nest(std::move(value)));
    else
      return E::Right(Nesting<R>::nest(std::move(value)));
  }
  template <class V>
  static V flatten(E&& value) {
    if (L* left = value.left()) return Nesting<L>::template flatten<V>(std::move(*left));
    return Nesting<R>::template flatten<V>(std::move(*value.right()));
  }
};

}  // namespace detail

// `Self` derives from `Alternatives<Self, E, Kinds...>`, where `Kinds` are
// the leaves of E in order, and inherits its constructors.
template <class Self, class E, class... Kinds>
class Alternatives : public ParseMultiple<Self> {
 public:
  using Either = E;

  template <class T>
    requires(std::is_same_v<T, Kinds> || ...)
  Alternatives(T value) : v_(std::move(value)) {}
  explicit Alternatives(Either value)
      : v_(detail::Nesting<Either>::template flatten<lang::OneOf<Kinds...>>(std::move(value))) {}
  Either into_either() && {
    return v_.visit([](auto& kind) { return detail::Nesting<Either>::nest(std::move(kind)); });
  }

  // The alternative of kind T, or null.
  template <class T>
  const T* get() const { return v_.template get_if<T>(); }
  template <class T>
  T* get() { return v_.template get_if<T>(); }
  template <class T>
  bool is() const { return v_.template holds<T>(); }

  template <class P>
  static SyntaxResult<Self> parse_attr_with(const SyntaxAttribute& attr, const P& parser) {
    SyntaxResult<Either> value = Either::parse_attr_with(attr, parser);
    if (!value) return std::move(value).error();
    return Self(std::move(*value));
  }
  static SyntaxResult<Spanning<Self>> merge_attrs(Spanning<Self> prev, Spanning<Self> next, const Ident& name) {
    auto to_either = [](Self&& value) { return std::move(value).into_either(); };
    SyntaxResult<Spanning<Either>> merged =
        Either::merge_attrs(std::move(prev).map(to_either), std::move(next).map(to_either), name);
    if (!merged) return std::move(merged).error();
    return std::move(*merged).map([](Either&& value) { return Self(std::move(value)); });
  }

  friend bool operator==(const Alternatives& a, const Alternatives& b) { return a.v_ == b.v_; }

 private:
  static_assert((detail::Nesting<Either>::template holds<Kinds> && ...), "every kind is a leaf of the Either");
  lang::OneOf<Kinds...> v_;
};

}  // namespace quenzel::utils::attr
