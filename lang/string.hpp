// Byte strings for the core's own data: `Str`, a view, and `String`, an
// owned text. <string> and <string_view> were the heaviest headers every
// unit of the core parsed (their char traits, allocators, iterators and
// stream declarations); these have the members the core uses, and their
// bodies are compiled once. Texts are bytes: UTF-8 is the caller's concern.
//
// Both convert to and from std::string and std::string_view (any type with
// `traits_type`, `data()` and `size()`), so tests and tools that use the
// standard strings need no glue; the core itself includes neither header.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lang/vec.hpp"

namespace quenzel::lang {

namespace detail {
template <class S>
concept StdString = requires(const S& s) {
  typename S::traits_type;
  s.data();
  s.size();
};
}  // namespace detail

class String;

class Str {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  constexpr Str() noexcept = default;
  constexpr Str(const char* text) noexcept : data_(text), size_(__builtin_strlen(text)) {}
  constexpr Str(const char* text, std::size_t size) noexcept : data_(text), size_(size) {}
  template <detail::StdString S>
  constexpr Str(const S& text) noexcept : data_(text.data()), size_(text.size()) {}
  template <detail::StdString S>
  operator S() const {
    return S(data_, size_);
  }

  constexpr const char* data() const noexcept { return data_; }
  constexpr std::size_t size() const noexcept { return size_; }
  constexpr bool empty() const noexcept { return size_ == 0; }
  constexpr const char* begin() const noexcept { return data_; }
  constexpr const char* end() const noexcept { return data_ + size_; }
  constexpr char operator[](std::size_t i) const noexcept { return data_[i]; }
  constexpr char front() const noexcept { return data_[0]; }
  constexpr char back() const noexcept { return data_[size_ - 1]; }

  constexpr void remove_prefix(std::size_t n) noexcept {
    data_ += n;
    size_ -= n;
  }
  // Clamped as std::string_view's, but a start past the end gives the
  // empty end rather than throwing.
  constexpr Str substr(std::size_t pos, std::size_t n = npos) const noexcept {
    if (pos > size_) pos = size_;
    if (n > size_ - pos) n = size_ - pos;
    return Str(data_ + pos, n);
  }

  constexpr bool starts_with(Str prefix) const noexcept {
    return size_ >= prefix.size_ && Str(data_, prefix.size_) == prefix;
  }

  constexpr std::size_t find(char c, std::size_t pos = 0) const noexcept {
    for (std::size_t i = pos; i < size_; ++i) {
      if (data_[i] == c) return i;
    }
    return npos;
  }
  std::size_t find(Str part, std::size_t pos = 0) const noexcept;
  std::size_t rfind(char c, std::size_t pos = npos) const noexcept;
  std::size_t find_first_of(Str chars, std::size_t pos = 0) const noexcept;
  std::size_t find_first_not_of(Str chars, std::size_t pos = 0) const noexcept;

  // Negative, zero or positive, as the bytes order the two.
  constexpr int compare(Str other) const noexcept {
    std::size_t n = size_ < other.size_ ? size_ : other.size_;
    int c = n == 0 ? 0 : __builtin_memcmp(data_, other.data_, n);
    if (c != 0) return c;
    return size_ < other.size_ ? -1 : size_ > other.size_ ? 1 : 0;
  }

  friend constexpr bool operator==(Str a, Str b) noexcept {
    return a.size_ == b.size_ && (a.size_ == 0 || __builtin_memcmp(a.data_, b.data_, a.size_) == 0);
  }
  friend constexpr bool operator<(Str a, Str b) noexcept { return a.compare(b) < 0; }
  friend constexpr bool operator>(Str a, Str b) noexcept { return a.compare(b) > 0; }
  friend constexpr bool operator<=(Str a, Str b) noexcept { return a.compare(b) <= 0; }
  friend constexpr bool operator>=(Str a, Str b) noexcept { return a.compare(b) >= 0; }
  friend String operator+(Str a, Str b);
  // With a standard string on either side, ahead of its own conversions.
  template <detail::StdString S>
  friend bool operator==(Str a, const S& b) noexcept {
    return a == Str(b);
  }
  // Into a standard stream (tests and tools).
  template <class Os>
    requires requires(Os& os, const char* p, long n) { os.write(p, n); }
  friend Os& operator<<(Os& os, Str s) {
    os.write(s.data(), static_cast<long>(s.size()));
    return os;
  }

 private:
  const char* data_ = "";
  std::size_t size_ = 0;
};

// An owned text, always followed by a NUL. Up to 15 bytes are kept inline,
// so names and short messages allocate nothing; the bytes may be moved as
// they are (see Vec).
class String {
 public:
  static constexpr std::size_t npos = Str::npos;

  String() noexcept = default;
  String(const char* text) : String(Str(text)) {}
  String(const char* text, std::size_t size) : String(Str(text, size)) {}
  explicit String(Str text);
  template <detail::StdString S>
  explicit String(const S& text) : String(Str(text.data(), text.size())) {}
  String(const String& other) : String(Str(other)) {}
  String(String&& other) noexcept : heap_(other.heap_), size_(other.size_), cap_(other.cap_) {
    __builtin_memcpy(buf_, other.buf_, sizeof buf_);
    other.forget();
  }
  String& operator=(const String& other);
  String& operator=(String&& other) noexcept;
  String& operator=(Str text);
  String& operator=(const char* text) { return *this = Str(text); }
  ~String() {
    if (heap_) free_heap(heap_);
  }

  template <detail::StdString S>
  operator S() const {
    return S(data(), size_);
  }
  operator Str() const noexcept { return Str(data(), size_); }

  const char* data() const noexcept { return heap_ ? heap_ : buf_; }
  char* data() noexcept { return heap_ ? heap_ : buf_; }
  const char* c_str() const noexcept { return data(); }
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  const char* begin() const noexcept { return data(); }
  const char* end() const noexcept { return data() + size_; }
  char* begin() noexcept { return data(); }
  char* end() noexcept { return data() + size_; }
  char operator[](std::size_t i) const noexcept { return data()[i]; }
  char back() const noexcept { return data()[size_ - 1]; }
  char& back() noexcept { return data()[size_ - 1]; }

  void reserve(std::size_t n) {
    if (n > cap_) grow(n);
  }
  void resize(std::size_t n, char c = '\0');
  void clear() noexcept { set_size(0); }
  void push_back(char c) {
    if (size_ == cap_) grow_for(1);
    char* d = data();
    d[size_] = c;
    d[++size_] = '\0';
  }
  void pop_back() noexcept { set_size(size_ - 1); }
  String& append(Str text);
  String& append(std::size_t count, char c);
  String& operator+=(Str text) { return append(text); }
  String& operator+=(const char* text) { return append(Str(text)); }
  String& operator+=(const String& text) { return append(Str(text)); }
  String& operator+=(char c) {
    push_back(c);
    return *this;
  }


  friend bool operator==(const String& a, const String& b) noexcept { return Str(a) == Str(b); }
  friend bool operator==(const String& a, Str b) noexcept { return Str(a) == b; }
  friend bool operator==(const String& a, const char* b) noexcept { return Str(a) == Str(b); }
  template <detail::StdString S>
  friend bool operator==(const String& a, const S& b) noexcept {
    return Str(a) == Str(b);
  }
  template <class Os>
    requires requires(Os& os, const char* p, long n) { os.write(p, n); }
  friend Os& operator<<(Os& os, const String& s) {
    os.write(s.data(), static_cast<long>(s.size()));
    return os;
  }
  friend String operator+(const String& a, Str b);
  friend String operator+(String&& a, Str b);
  friend String operator+(const String& a, const String& b);
  friend String operator+(String&& a, const String& b);
  friend String operator+(const String& a, const char* b);
  friend String operator+(String&& a, const char* b);
  friend String operator+(Str a, const String& b);
  friend String operator+(const char* a, const String& b);
  friend String operator+(const String& a, char b);
  friend String operator+(String&& a, char b);
  friend String operator+(char a, const String& b);

 private:
  static constexpr std::uint32_t kInline = 15;

  void set_size(std::size_t n) noexcept {
    size_ = static_cast<std::uint32_t>(n);
    data()[n] = '\0';
  }
  void forget() noexcept {
    heap_ = nullptr;
    size_ = 0;
    cap_ = kInline;
    buf_[0] = '\0';
  }
  void grow(std::size_t cap);          // to room for exactly `cap` bytes
  void grow_for(std::size_t more);     // to room for `more` bytes past the end, doubling
  static void free_heap(char* heap) noexcept;

  char* heap_ = nullptr;  // the bytes, when longer than kInline
  std::uint32_t size_ = 0;
  std::uint32_t cap_ = kInline;
  char buf_[kInline + 1] = {};
};

template <>
inline constexpr bool detail::relocatable<String> = true;

// Copies `n` bytes, up to 32 of them by a few loads and stores that may
// overlap rather than by a call to memcpy: nearly every token text and part
// of a generated literal is a few bytes.
inline void copy_short(char* to, const char* from, std::size_t n) noexcept {
  if (n > 32) {
    __builtin_memcpy(to, from, n);
  } else if (n >= 8) {
    std::uint64_t a, b;
    if (n > 16) {
      std::uint64_t c, d;
      __builtin_memcpy(&a, from, 8);
      __builtin_memcpy(&b, from + 8, 8);
      __builtin_memcpy(&c, from + n - 16, 8);
      __builtin_memcpy(&d, from + n - 8, 8);
      __builtin_memcpy(to, &a, 8);
      __builtin_memcpy(to + 8, &b, 8);
      __builtin_memcpy(to + n - 16, &c, 8);
      __builtin_memcpy(to + n - 8, &d, 8);
      return;
    }
    __builtin_memcpy(&a, from, 8);
    __builtin_memcpy(&b, from + n - 8, 8);
    __builtin_memcpy(to, &a, 8);
    __builtin_memcpy(to + n - 8, &b, 8);
  } else if (n >= 4) {
    std::uint32_t a, b;
    __builtin_memcpy(&a, from, 4);
    __builtin_memcpy(&b, from + n - 4, 4);
    __builtin_memcpy(to, &a, 4);
    __builtin_memcpy(to + n - 4, &b, 4);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

// The decimal digits of `n`: written at the end of `buf`, appended, or alone.
Str write_decimal(std::uint64_t n, char (&buf)[20]);
void append_decimal(String& out, std::uint64_t n);
String to_decimal(std::uint64_t n);

}  // namespace quenzel::lang
