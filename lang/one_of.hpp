// A value that holds one of several types: a light tagged union used instead
// of std::variant. std::variant's conditional-triviality bases, converting
// overload sets and visitor tables cost every unit that names one thousands
// of instantiated functions; here copying, moving and dropping go through one
// table entry per held type, shared by every OneOf that holds that type.
//
// Construction takes exactly one of the types (or an index, where two are
// the same), so there is no guessing among conversions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

#include "lang/vec.hpp"

namespace quenzel::lang {

// An alternative that holds nothing, for a OneOf that may be empty.
struct Nothing {
  friend constexpr bool operator==(Nothing, Nothing) { return true; }
};

template <std::size_t I>
struct AtIndex {
  explicit AtIndex() = default;
};
template <std::size_t I>
inline constexpr AtIndex<I> at_index{};

namespace detail {

template <std::size_t I, class T, class... Ts>
struct NthType {
  using type = typename NthType<I - 1, Ts...>::type;
};
template <class T, class... Ts>
struct NthType<0, T, Ts...> {
  using type = T;
};

// The index of T among Ts, or sizeof...(Ts) when T is none of them or more
// than one.
template <class T, class... Ts>
constexpr std::size_t index_in() {
  constexpr bool same[] = {std::is_same_v<T, Ts>...};
  std::size_t found = sizeof...(Ts);
  for (std::size_t i = 0; i < sizeof...(Ts); ++i) {
    if (!same[i]) continue;
    if (found != sizeof...(Ts)) return sizeof...(Ts);
    found = i;
  }
  return found;
}

constexpr std::size_t max_of(std::initializer_list<std::size_t> values) {
  std::size_t m = 0;
  for (std::size_t v : values) m = v > m ? v : m;
  return m;
}

template <class T>
void one_of_copy(void* to, const void* from) {
  ::new (to) T(*static_cast<const T*>(from));
}
template <class T>
void one_of_move(void* to, void* from) noexcept {
  ::new (to) T(std::move(*static_cast<T*>(from)));
}
template <class T>
void one_of_drop(void* p) noexcept {
  static_cast<T*>(p)->~T();
}
template <class T>
bool one_of_equal(const void* a, const void* b) {
  return *static_cast<const T*>(a) == *static_cast<const T*>(b);
}

}  // namespace detail

template <class... Ts>
class OneOf {
  static_assert(sizeof...(Ts) >= 1 && sizeof...(Ts) <= 64);

 public:
  template <std::size_t I>
  using Nth = typename detail::NthType<I, Ts...>::type;
  template <class T>
  static constexpr std::size_t index_of = detail::index_in<T, Ts...>();

  OneOf()
    requires detail::constructible<Nth<0>>
  {
    ::new (static_cast<void*>(buf_)) Nth<0>();
  }
  template <class T, std::size_t I = index_of<std::remove_cvref_t<T>>>
    requires(I < sizeof...(Ts))
  OneOf(T&& value) : index_(I) {
    ::new (static_cast<void*>(buf_)) std::remove_cvref_t<T>(std::forward<T>(value));
  }
  template <std::size_t I, class... Args>
  OneOf(AtIndex<I>, Args&&... args) : index_(I) {
    ::new (static_cast<void*>(buf_)) Nth<I>(std::forward<Args>(args)...);
  }

  OneOf(const OneOf& other)
    requires(detail::constructible<Ts, const Ts&> && ...)
      : index_(other.index_) {
    if (plain())
      __builtin_memcpy(buf_, other.buf_, sizeof buf_);
    else
      copies[index_](buf_, other.buf_);
  }
  OneOf(OneOf&& other) noexcept : index_(other.index_) { move_from(other); }
  OneOf& operator=(const OneOf& other)
    requires(detail::constructible<Ts, const Ts&> && ...)
  {
    if (this != &other) {
      OneOf copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  OneOf& operator=(OneOf&& other) noexcept {
    if (this != &other) {
      drop();
      index_ = other.index_;
      move_from(other);
    }
    return *this;
  }
  ~OneOf() { drop(); }

  std::size_t index() const { return index_; }
  template <class T>
  bool holds() const {
    return index_ == index_of<T>;
  }

  // The held value as type T or as the I-th type, or null.
  template <class T>
  T* get_if() {
    return index_ == index_of<T> ? ptr<T>() : nullptr;
  }
  template <class T>
  const T* get_if() const {
    return index_ == index_of<T> ? ptr<T>() : nullptr;
  }
  template <std::size_t I>
  Nth<I>* at() {
    return index_ == I ? ptr<Nth<I>>() : nullptr;
  }
  template <std::size_t I>
  const Nth<I>* at() const {
    return index_ == I ? ptr<Nth<I>>() : nullptr;
  }

  // Calls f with the held value; every call must return the same type.
  template <class F>
  decltype(auto) visit(F&& f) const {
    return visit_from<0>(*this, f);
  }
  template <class F>
  decltype(auto) visit(F&& f) {
    return visit_from<0>(*this, f);
  }

  friend bool operator==(const OneOf& a, const OneOf& b) {
    static constexpr bool (*const equals[])(const void*, const void*) = {&detail::one_of_equal<Ts>...};
    return a.index_ == b.index_ && equals[a.index_](a.buf_, b.buf_);
  }

 private:
  // Types copied as bytes and dropped by doing nothing (a punctuation
  // token, a span): no call through the tables for them.
  static constexpr std::uint64_t plain_types = [] {
    constexpr bool plain[] = {detail::trivially_copyable<Ts>...};
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < sizeof...(Ts); ++i)
      if (plain[i]) mask |= std::uint64_t{1} << i;
    return mask;
  }();
  bool plain() const { return (plain_types >> index_) & 1; }
  // The first plain type that can be made empty, which a value moved out
  // by its bytes leaves behind.
  static constexpr std::size_t plain_index = [] {
    constexpr bool plain[] = {(detail::trivially_copyable<Ts> && detail::nothrow_constructible<Ts>)...};
    for (std::size_t i = 0; i < sizeof...(Ts); ++i)
      if (plain[i]) return i;
    return sizeof...(Ts);
  }();
  // Relocatable alternatives are moved by their bytes, leaving a plain value
  // behind: no call through the tables.
  static constexpr std::uint64_t relocated_types = [] {
    constexpr bool relocatable[] = {detail::relocatable<Ts>...};
    std::uint64_t mask = 0;
    if (plain_index < sizeof...(Ts))
      for (std::size_t i = 0; i < sizeof...(Ts); ++i)
        if (relocatable[i]) mask |= std::uint64_t{1} << i;
    return mask;
  }();
  void move_from(OneOf& other) noexcept {
    if (plain()) {
      __builtin_memcpy(buf_, other.buf_, sizeof buf_);
    } else if ((relocated_types >> index_) & 1) {
      __builtin_memcpy(buf_, other.buf_, sizeof buf_);
      if constexpr (plain_index < sizeof...(Ts)) {
        other.index_ = static_cast<std::uint8_t>(plain_index);
        ::new (static_cast<void*>(other.buf_)) Nth<plain_index>();
      }
    } else {
      moves[index_](buf_, other.buf_);
    }
  }
  void drop() noexcept {
    if (!plain()) drops[index_](buf_);
  }

  template <class T>
  T* ptr() {
    return std::launder(reinterpret_cast<T*>(buf_));
  }
  template <class T>
  const T* ptr() const {
    return std::launder(reinterpret_cast<const T*>(buf_));
  }
  template <std::size_t I, class Self, class F>
  static decltype(auto) visit_from(Self& self, F& f) {
    if constexpr (I + 1 == sizeof...(Ts)) {
      return f(*self.template ptr<Nth<I>>());
    } else {
      if (self.index_ == I) return f(*self.template ptr<Nth<I>>());
      return visit_from<I + 1>(self, f);
    }
  }

  static constexpr void (*const copies[])(void*, const void*) = {&detail::one_of_copy<Ts>...};
  static constexpr void (*const moves[])(void*, void*) noexcept = {&detail::one_of_move<Ts>...};
  static constexpr void (*const drops[])(void*) noexcept = {&detail::one_of_drop<Ts>...};

  alignas(Ts...) unsigned char buf_[detail::max_of({sizeof(Ts)...})];
  std::uint8_t index_ = 0;
};

// No alternative points into itself, so neither does the whole.
template <class... Ts>
inline constexpr bool detail::relocatable<OneOf<Ts...>> = (detail::relocatable<Ts> && ...);

// As std::get_if, for call sites that read like the standard's.
template <class T, class... Ts>
T* get_if(OneOf<Ts...>* v) {
  return v->template get_if<T>();
}
template <class T, class... Ts>
const T* get_if(const OneOf<Ts...>* v) {
  return v->template get_if<T>();
}

}  // namespace quenzel::lang
