// One of two alternatives, Left or Right, that takes on the behaviour of the
// one it holds: parsing with a fall-back, printing, iteration, and reading
// as an attribute kind. A choice among more is nested on the right:
// `Either<A, Either<B, C>>` tries and matches A, then B, then C.
//
// An Either owns what it holds; to hold a borrowed value, hold a pointer.
#pragma once

#include <concepts>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "lang/one_of.hpp"
#include "lang/syntax/parse.hpp"
#include "lang/tokens.hpp"
#include "src/utils/attr/parse_multiple.hpp"

namespace quenzel::utils::either {

// Walks whichever of two ranges an Either holds.
template <class LI, class RI>
class EitherIterator {
 public:
  using reference = std::common_reference_t<decltype(*std::declval<LI&>()), decltype(*std::declval<RI&>())>;
  using value_type = std::remove_cvref_t<reference>;
  using difference_type = std::ptrdiff_t;

  EitherIterator() = default;
  template <std::size_t I, class It>
  EitherIterator(lang::AtIndex<I> index, It it) : it_(index, std::move(it)) {}

  reference operator*() const {
    return it_.visit([](const auto& it) -> reference { return *it; });
  }
  EitherIterator& operator++() {
    it_.visit([](auto& it) { ++it; });
    return *this;
  }
  EitherIterator operator++(int) {
    EitherIterator before = *this;
    ++*this;
    return before;
  }
  friend bool operator==(const EitherIterator& a, const EitherIterator& b) { return a.it_ == b.it_; }

 private:
  lang::OneOf<LI, RI> it_;
};

template <class L, class R>
class Either : public attr::ParseMultiple<Either<L, R>> {
  // Both alternatives are ranges.
  static constexpr bool Ranges = requires(const L& l, const R& r) {
    l.begin();
    r.begin();
  };

 public:
  static Either Left(L value) { return Either(lang::at_index<0>, std::move(value)); }
  static Either Right(R value) { return Either(lang::at_index<1>, std::move(value)); }

  bool is_left() const { return v_.index() == 0; }
  bool is_right() const { return v_.index() == 1; }
  // The held alternative, or null.
  const L* left() const { return v_.template at<0>(); }
  L* left() { return v_.template at<0>(); }
  const R* right() const { return v_.template at<1>(); }
  R* right() { return v_.template at<1>(); }

  // L on a lookahead copy; if it fails, R from where L started. Only R's
  // error can reach the caller.
  static lang::SyntaxResult<Either> parse(lang::ParseInput& input)
    requires lang::Parseable<L> && lang::Parseable<R>
  {
    lang::ParseInput fork = input.fork();
    if (lang::SyntaxResult<L> left = L::parse(fork)) {
      input.advance_to(fork);
      return Left(std::move(*left));
    }
    lang::SyntaxResult<R> right = R::parse(input);
    if (!right) return std::move(right).error();
    return Right(std::move(*right));
  }

  void to_tokens(lang::TokenStream& out) const
    requires lang::ToTokens<L> && lang::ToTokens<R>
  {
    if (is_left())
      left()->to_tokens(out);
    else
      right()->to_tokens(out);
  }

  // Iteration over the held range, when both alternatives are ranges.
  auto begin() const
    requires Ranges
  {
    return iterator([](const auto& range) { return range.begin(); });
  }
  auto end() const
    requires Ranges
  {
    return iterator([](const auto& range) { return range.end(); });
  }

  // As an attribute kind: L first, even where R would accept the attribute
  // too; each alternative reads the attribute afresh with the same hook.
  template <class P>
  static lang::SyntaxResult<Either> parse_attr_with(const lang::SyntaxAttribute& attr, const P& parser) {
    if (lang::SyntaxResult<L> left = L::parse_attr_with(attr, parser)) return Left(std::move(*left));
    lang::SyntaxResult<R> right = R::parse_attr_with(attr, parser);
    if (!right) return std::move(right).error();
    return Right(std::move(*right));
  }

  // Two occurrences of the same alternative merge by that alternative's
  // rule; different alternatives are refused at the later occurrence.
  static lang::SyntaxResult<spanning::Spanning<Either>> merge_attrs(spanning::Spanning<Either> prev,
                                                                    spanning::Spanning<Either> next,
                                                                    const lang::Ident& name) {
    const lang::Span prev_span = prev.span(), next_span = next.span();
    Either p = std::move(prev).into_inner();
    Either n = std::move(next).into_inner();
    if (p.is_left() && n.is_left()) {
      return merge_side<L>(spanning::Spanning<L>(std::move(*p.left()), prev_span),
                           spanning::Spanning<L>(std::move(*n.left()), next_span), name, &Left);
    }
    if (p.is_right() && n.is_right()) {
      return merge_side<R>(spanning::Spanning<R>(std::move(*p.right()), prev_span),
                           spanning::Spanning<R>(std::move(*n.right()), next_span), name, &Right);
    }
    return attr::single_kind_error(next_span, name);
  }

  friend bool operator==(const Either& a, const Either& b)
    requires std::equality_comparable<L> && std::equality_comparable<R>
  {
    return a.v_ == b.v_;
  }

 private:
  template <std::size_t I, class T>
  Either(lang::AtIndex<I> index, T&& value) : v_(index, std::forward<T>(value)) {}

  // `at` (the begin or end) of the held range.
  template <class F>
  auto iterator(F at) const {
    using Iter = EitherIterator<decltype(std::declval<const L&>().begin()), decltype(std::declval<const R&>().begin())>;
    if (is_left()) return Iter(lang::at_index<0>, at(*left()));
    return Iter(lang::at_index<1>, at(*right()));
  }

  template <class K>
  static lang::SyntaxResult<spanning::Spanning<Either>> merge_side(spanning::Spanning<K> prev,
                                                                   spanning::Spanning<K> next,
                                                                   const lang::Ident& name,
                                                                   Either (*wrap)(K)) {
    lang::SyntaxResult<spanning::Spanning<K>> merged = K::merge_attrs(std::move(prev), std::move(next), name);
    if (!merged) return std::move(merged).error();
    return std::move(*merged).map(wrap);
  }

  lang::OneOf<L, R> v_;
};

}  // namespace quenzel::utils::either
