// An optional value, for the core's own data. std::optional costs every
// unit a lot of template work per held type (its storage classes,
// constraint checks and converting constructors); this one has the few
// members the core uses. A plain held type (trivially
// copyable and default-constructible: a punctuation token, a span) is
// stored as is, so the Optional stays trivially copyable.
#pragma once

#include <new>
#include <type_traits>
#include <utility>

#include "lang/traits.hpp"

namespace quenzel::lang {

// The empty value, as std::nullopt.
struct NullOpt {
  explicit constexpr NullOpt(int) noexcept {}
};
inline constexpr NullOpt nullopt{0};

namespace detail {

[[noreturn]] void optional_empty();  // throws std::bad_optional_access

template <class T, bool Plain = trivially_copyable<T> && constructible<T>>
struct OptionalStorage {
  T value_{};
  bool has_ = false;

  // A plain T needs no destructor call, so clearing the flag is enough.
  void destroy() { has_ = false; }
  template <class... Args>
  void construct(Args&&... args) {
    value_ = T(std::forward<Args>(args)...);
    has_ = true;
  }
};

template <class T>
struct OptionalStorage<T, false> {
  // The union keeps value_ from being constructed or destroyed automatically; outside the members
  // below it is alive exactly while has_ is true.
  union {
    T value_;
  };
  bool has_ = false;

  OptionalStorage() noexcept {}
  OptionalStorage(const OptionalStorage& other) : has_(other.has_) {
    if (has_) new (&value_) T(other.value_);
  }
  OptionalStorage(OptionalStorage&& other) noexcept(nothrow_constructible<T, T&&>) : has_(other.has_) {
    if (has_) new (&value_) T(std::move(other.value_));
  }
  OptionalStorage& operator=(const OptionalStorage& other) {
    if (this == &other) return *this;
    if (has_ && other.has_) {
      value_ = other.value_;
    } else if (other.has_) {
      construct(other.value_);
    } else {
      destroy();
    }
    return *this;
  }
  OptionalStorage& operator=(OptionalStorage&& other) noexcept(nothrow_constructible<T, T&&>) {
    if (this == &other) return *this;
    if (has_ && other.has_) {
      value_ = std::move(other.value_);
    } else if (other.has_) {
      construct(std::move(other.value_));
    } else {
      destroy();
    }
    return *this;
  }
  ~OptionalStorage() {
    if (has_) value_.~T();
  }

  void destroy() {
    if (has_) value_.~T();
    has_ = false;
  }
  template <class... Args>
  void construct(Args&&... args) {
    // Needs empty storage: a value still held would be overwritten without its destructor. has_ is
    // set last, so a throwing constructor leaves it empty.
    new (&value_) T(std::forward<Args>(args)...);
    has_ = true;
  }
};

}  // namespace detail

template <class T>
class Optional : detail::OptionalStorage<T> {
  using Base = detail::OptionalStorage<T>;

 public:
  using value_type = T;

  Optional() = default;
  Optional(NullOpt) noexcept {}
  Optional(const T& value) { Base::construct(value); }
  Optional(T&& value) { Base::construct(std::move(value)); }
  // From anything a T is made from, as std::optional.
  template <class U, class = std::enable_if_t<detail::constructible<T, U&&> &&
                                              !std::is_same_v<std::remove_cvref_t<U>, T> &&
                                              !std::is_same_v<std::remove_cvref_t<U>, Optional> &&
                                              !std::is_same_v<std::remove_cvref_t<U>, NullOpt>>>
  Optional(U&& value) {
    Base::construct(std::forward<U>(value));
  }

  Optional& operator=(NullOpt) noexcept {
    Base::destroy();
    return *this;
  }
  Optional& operator=(const T& value) {
    if (this->has_) {
      this->value_ = value;
    } else {
      Base::construct(value);
    }
    return *this;
  }
  Optional& operator=(T&& value) {
    if (this->has_) {
      this->value_ = std::move(value);
    } else {
      Base::construct(std::move(value));
    }
    return *this;
  }

  template <class... Args>
  T& emplace(Args&&... args) {
    // The old value is gone before the new one is built, so args must not refer to it.
    Base::destroy();
    Base::construct(std::forward<Args>(args)...);
    return this->value_;
  }
  void reset() noexcept { Base::destroy(); }

  bool has_value() const noexcept { return this->has_; }
  explicit operator bool() const noexcept { return this->has_; }

  // The caller must know that a value is held; value() is the checked form.
  T& operator*() & { return this->value_; }
  const T& operator*() const& { return this->value_; }
  T&& operator*() && { return std::move(this->value_); }
  T* operator->() { return &this->value_; }
  const T* operator->() const { return &this->value_; }

  T& value() & {
    if (!this->has_) detail::optional_empty();
    return this->value_;
  }
  const T& value() const& {
    if (!this->has_) detail::optional_empty();
    return this->value_;
  }
  T&& value() && {
    if (!this->has_) detail::optional_empty();
    return std::move(this->value_);
  }
  template <class U>
  T value_or(U&& fallback) const& {
    // Copies the held value, even from a temporary Optional; the fallback is converted only when
    // empty.
    return this->has_ ? this->value_ : static_cast<T>(std::forward<U>(fallback));
  }

  friend bool operator==(const Optional& a, const Optional& b) {
    return a.has_ == b.has_ && (!a.has_ || a.value_ == b.value_);
  }
  friend bool operator==(const Optional& a, NullOpt) { return !a.has_; }
};

}  // namespace quenzel::lang
