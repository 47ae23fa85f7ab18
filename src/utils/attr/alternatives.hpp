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

  // Read and merged as the nested Either would be, but on the flat kinds:
  // the kinds are tried in order and only the last one's error is kept;
  // two of one kind merge by its rule, two of different kinds are refused
  // at the later one. No nested Either is built on the way.
  template <class P>
  static SyntaxResult<Self> parse_attr_with(const SyntaxAttribute& attr, const P& parser) {
    return parse_first<P, Kinds...>(attr, parser);
  }
  static SyntaxResult<Spanning<Self>> merge_attrs(Spanning<Self> prev, Spanning<Self> next, const Ident& name) {
    if (static_cast<const Alternatives&>(*prev).v_.index() != static_cast<const Alternatives&>(*next).v_.index())
      return single_kind_error(next.span(), name);
    return merge_held<Kinds...>(prev, next, name);
  }

  friend bool operator==(const Alternatives& a, const Alternatives& b) { return a.v_ == b.v_; }

 private:
  template <class P, class K, class... Rest>
  static SyntaxResult<Self> parse_first(const SyntaxAttribute& attr, const P& parser) {
    SyntaxResult<K> value = K::parse_attr_with(attr, parser);
    if constexpr (sizeof...(Rest) > 0) {
      if (!value) return parse_first<P, Rest...>(attr, parser);
    } else {
      if (!value) return std::move(value).error();
    }
    return Self(std::move(*value));
  }

  template <class K, class... Rest>
  static SyntaxResult<Spanning<Self>> merge_held(Spanning<Self>& prev, Spanning<Self>& next, const Ident& name) {
    if constexpr (sizeof...(Rest) > 0)
      if (!prev->template is<K>()) return merge_held<Rest...>(prev, next, name);
    SyntaxResult<Spanning<K>> merged =
        K::merge_attrs(Spanning<K>(std::move(*prev->template get<K>()), prev.span()),
                       Spanning<K>(std::move(*next->template get<K>()), next.span()), name);
    if (!merged) return std::move(merged).error();
    return Spanning<Self>(Self(std::move(**merged)), merged->span());
  }

  static_assert((detail::Nesting<Either>::template holds<Kinds> && ...), "every kind is a leaf of the Either");
  lang::OneOf<Kinds...> v_;
};

}  // namespace quenzel::utils::attr
