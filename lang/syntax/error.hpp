// Syntax errors and the result type of every parse and expansion.
#pragma once

#include <new>
#include <type_traits>
#include <utility>

#include "lang/string.hpp"
#include "lang/tokens.hpp"

namespace quenzel::lang {

// One message with the span range it points at. An error at one token has
// that token's span as both start and end; an error over a node starts at
// its first token and ends at its last.
class SyntaxError {
 public:
  SyntaxError(Span span, String message);
  SyntaxError(Span start, Span end, String message);
  // The message lives on the heap: an error is rare, while every parse
  // result that might hold one is moved and dropped on the common path,
  // which a pointer keeps to a few instructions.
  SyntaxError(const SyntaxError& other);
  SyntaxError(SyntaxError&& other) noexcept : data_(other.data_) { other.data_ = nullptr; }
  SyntaxError& operator=(const SyntaxError& other);
  SyntaxError& operator=(SyntaxError&& other) noexcept {
    std::swap(data_, other.data_);
    return *this;
  }
  ~SyntaxError() {
    if (data_) release(data_);
  }

  // An error about a node: one span, its first token's joined with its
  // last token's (the call site when it prints nothing). On a compiler
  // without span joining it points at the first token.
  template <ToTokens T>
  static SyntaxError over(const T& node, String message) {
    SyntaxError e = spanned(node, std::move(message));
    return SyntaxError(e.span(), std::move(e.data_->message));
  }
  // An error made with the node itself: it starts at the node's first
  // token and ends at its last, so the compile error covers the node on
  // any compiler.
  template <ToTokens T>
  static SyntaxError spanned(const T& node, String message) {
    return spanned_tokens(to_token_stream(node), std::move(message));
  }
  static SyntaxError spanned_tokens(const TokenStream& tokens, String message);

  // A moved-from error reads as an empty message at the call site.
  const String& message() const;
  Span start() const { return data_ ? data_->start : Span::call_site(); }
  Span end() const { return data_ ? data_->end : Span::call_site(); }
  // The whole range, as one joined span.
  Span span() const { return start().join(end()); }

  // `::core::compile_error! { "<message>" }`: the path and `!` carry the
  // start span, the brace group and the literal the end span.
  TokenStream to_compile_error() const;
  // `Error("<message>")`, the message in Rust's Debug form of a string.
  String debug() const;

 private:
  struct Data {
    String message;
    Span start, end;
  };
  template <class>
  friend class SyntaxResult;
  SyntaxError() noexcept : data_(nullptr) {}  // no error, for a result without one
  static void release(Data* data) noexcept;

  Data* data_;
};

// A value or one SyntaxError. Kept small: no exceptions, no allocation of
// its own. A plain tagged union rather than std::variant: every parse
// function returns one, and the variant's visitor machinery was a large
// share of the code each unit generated.
// Asks a SyntaxResult for a default value to fill in place.
struct DefaultValue {
  explicit DefaultValue() = default;
};

template <class T>
class [[nodiscard]] SyntaxResult {
 public:
  explicit SyntaxResult(DefaultValue) : value_(), ok_(true) {}
  // By reference: a returned node is moved once, into the result.
  SyntaxResult(T&& value) : value_(std::move(value)), ok_(true) {}
  SyntaxResult(const T& value) : value_(value), ok_(true) {}
  SyntaxResult(SyntaxError error) : error_(std::move(error)), ok_(false) {}
  template <class U>
    requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, T> &&
             !std::is_same_v<std::remove_cvref_t<U>, SyntaxError> &&
             !std::is_same_v<std::remove_cvref_t<U>, SyntaxResult>)
  SyntaxResult(U&& value) : value_(std::forward<U>(value)), ok_(true) {}

  SyntaxResult(const SyntaxResult& other)
    requires std::is_copy_constructible_v<T>
      : ok_(other.ok_) {
    if (ok_)
      ::new (static_cast<void*>(&value_)) T(other.value_);
    else
      ::new (static_cast<void*>(&error_)) SyntaxError(other.error_);
  }
  SyntaxResult(SyntaxResult&& other) noexcept(std::is_nothrow_move_constructible_v<T>) : ok_(other.ok_) {
    if (ok_)
      ::new (static_cast<void*>(&value_)) T(std::move(other.value_));
    else
      ::new (static_cast<void*>(&error_)) SyntaxError(std::move(other.error_));
  }
  SyntaxResult& operator=(const SyntaxResult& other)
    requires std::is_copy_constructible_v<T>
  {
    if (this != &other) {
      SyntaxResult copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  SyntaxResult& operator=(SyntaxResult&& other) noexcept(std::is_nothrow_move_constructible_v<T>) {
    if (this != &other) {
      destroy();
      ok_ = other.ok_;
      if (ok_)
        ::new (static_cast<void*>(&value_)) T(std::move(other.value_));
      else
        ::new (static_cast<void*>(&error_)) SyntaxError(std::move(other.error_));
    }
    return *this;
  }
  ~SyntaxResult() { destroy(); }

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }

  T& value() & { return value_; }
  const T& value() const& { return value_; }
  T&& value() && { return std::move(value_); }
  T& operator*() & { return value_; }
  const T& operator*() const& { return value_; }
  T&& operator*() && { return std::move(value_); }
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }

  const SyntaxError& error() const& { return error_; }
  SyntaxError&& error() && { return std::move(error_); }

 private:
  void destroy() {
    if (ok_)
      value_.~T();
    else
      error_.~SyntaxError();
  }
  union {
    T value_;
    SyntaxError error_;
  };
  bool ok_;
};

// Success without a value, or one error.
template <>
class [[nodiscard]] SyntaxResult<void> {
 public:
  SyntaxResult() = default;
  SyntaxResult(SyntaxError error) : error_(std::move(error)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const SyntaxError& error() const& { return error_; }
  SyntaxError&& error() && { return std::move(error_); }

 private:
  SyntaxError error_;
  bool failed_ = false;
};

}  // namespace quenzel::lang

#define QZ_SYNTAX_CAT2(a, b) a##b
#define QZ_SYNTAX_CAT(a, b) QZ_SYNTAX_CAT2(a, b)

// `QZ_TRY(x, expr);` declares `x` with the value of a SyntaxResult, or
// returns its error from the enclosing function. `x` names the value
// inside the result, so taking it costs no move of its own.
#define QZ_TRY(var, expr)                                      \
  auto QZ_SYNTAX_CAT(qz_try_, __LINE__) = (expr);              \
  if (!QZ_SYNTAX_CAT(qz_try_, __LINE__))                       \
    return std::move(QZ_SYNTAX_CAT(qz_try_, __LINE__)).error(); \
  auto&& var = std::move(*QZ_SYNTAX_CAT(qz_try_, __LINE__))

// `QZ_CHECK(expr);` returns the error of a SyntaxResult, dropping its value.
#define QZ_CHECK(expr)                                                      \
  do {                                                                      \
    if (auto qz_check_result = (expr); !qz_check_result)                    \
      return std::move(qz_check_result).error();                            \
  } while (false)
