#include "lang/string.hpp"

#include <cstring>
#include <new>

namespace quenzel::lang {

std::size_t Str::find(Str part, std::size_t pos) const noexcept {
  if (pos > size_ || part.size_ > size_ - pos) return npos;
  if (part.size_ == 0) return pos;
  const char* last = data_ + size_ - part.size_;
  for (const char* p = data_ + pos; p <= last; ++p) {
    p = static_cast<const char*>(std::memchr(p, part.data_[0], static_cast<std::size_t>(last - p) + 1));
    if (!p) return npos;
    if (std::memcmp(p, part.data_, part.size_) == 0) return static_cast<std::size_t>(p - data_);
  }
  return npos;
}

std::size_t Str::rfind(char c, std::size_t pos) const noexcept {
  if (size_ == 0) return npos;
  for (std::size_t i = pos < size_ ? pos + 1 : size_; i-- > 0;) {
    if (data_[i] == c) return i;
  }
  return npos;
}

std::size_t Str::find_first_of(Str chars, std::size_t pos) const noexcept {
  for (std::size_t i = pos; i < size_; ++i) {
    if (chars.find(data_[i]) != npos) return i;
  }
  return npos;
}

std::size_t Str::find_first_not_of(Str chars, std::size_t pos) const noexcept {
  for (std::size_t i = pos; i < size_; ++i) {
    if (chars.find(data_[i]) == npos) return i;
  }
  return npos;
}

String operator+(Str a, Str b) {
  String s;
  s.reserve(a.size() + b.size());
  s.append(a);
  s.append(b);
  return s;
}

String::String(Str text) {
  if (text.size() > kInline) grow(text.size());
  if (text.size() != 0) std::memcpy(data(), text.data(), text.size());
  set_size(text.size());
}

String& String::operator=(const String& other) {
  if (this != &other) *this = Str(other);
  return *this;
}

String& String::operator=(String&& other) noexcept {
  if (this != &other) {
    if (heap_) free_heap(heap_);
    heap_ = other.heap_;
    size_ = other.size_;
    cap_ = other.cap_;
    std::memcpy(buf_, other.buf_, sizeof buf_);
    other.forget();
  }
  return *this;
}

String& String::operator=(Str text) {
  // The text may lie inside this string's own bytes.
  if (text.size() > cap_) {
    String copy(text);
    return *this = static_cast<String&&>(copy);
  }
  if (text.size() != 0) std::memmove(data(), text.data(), text.size());
  set_size(text.size());
  return *this;
}

void String::resize(std::size_t n, char c) {
  if (n > size_) {
    append(n - size_, c);
  } else {
    set_size(n);
  }
}

String& String::append(Str text) {
  if (text.size() == 0) return *this;
  if (text.size() > cap_ - size_) {
    // The text may lie inside the storage that growing frees.
    const char* old = data();
    bool inside = text.data() >= old && text.data() < old + size_;
    std::size_t offset = static_cast<std::size_t>(text.data() - old);
    grow_for(text.size());
    if (inside) text = Str(data() + offset, text.size());
  }
  std::memcpy(data() + size_, text.data(), text.size());
  set_size(size_ + text.size());
  return *this;
}

String& String::append(std::size_t count, char c) {
  if (count == 0) return *this;
  if (count > cap_ - size_) grow_for(count);
  std::memset(data() + size_, c, count);
  set_size(size_ + count);
  return *this;
}

void String::grow(std::size_t cap) {
  if (cap > 0x7fffffffu) throw std::bad_alloc();
  char* heap = static_cast<char*>(::operator new(cap + 1));
  std::memcpy(heap, data(), size_ + 1);
  if (heap_) free_heap(heap_);
  heap_ = heap;
  cap_ = static_cast<std::uint32_t>(cap);
}

void String::grow_for(std::size_t more) {
  std::size_t want = size_ + more;
  std::size_t doubled = static_cast<std::size_t>(cap_) * 2;
  grow(want > doubled ? want : doubled);
}

void String::free_heap(char* heap) noexcept { ::operator delete(heap); }

String operator+(const String& a, Str b) { return Str(a) + b; }
String operator+(String&& a, Str b) { return static_cast<String&&>(a.append(b)); }
String operator+(const String& a, const String& b) { return Str(a) + Str(b); }
String operator+(String&& a, const String& b) { return static_cast<String&&>(a.append(b)); }
String operator+(const String& a, const char* b) { return Str(a) + Str(b); }
String operator+(String&& a, const char* b) { return static_cast<String&&>(a.append(Str(b))); }
String operator+(Str a, const String& b) { return a + Str(b); }
String operator+(const char* a, const String& b) { return Str(a) + Str(b); }
String operator+(const String& a, char b) { return Str(a) + Str(&b, 1); }
String operator+(String&& a, char b) {
  a.push_back(b);
  return static_cast<String&&>(a);
}
String operator+(char a, const String& b) { return Str(&a, 1) + Str(b); }

Str write_decimal(std::uint64_t n, char (&buf)[20]) {
  std::size_t i = sizeof buf;
  do {
    buf[--i] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  return Str(buf + i, sizeof buf - i);
}

void append_decimal(String& out, std::uint64_t n) {
  char buf[20];
  out.append(write_decimal(n, buf));
}

String to_decimal(std::uint64_t n) {
  String out;
  append_decimal(out, n);
  return out;
}

}  // namespace quenzel::lang
