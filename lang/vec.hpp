// A growable array for the core's own data. std::vector instantiates a deep
// stack of allocator, iterator and uninitialized-memory templates for every
// element type, and every unit compiles them again; they were the largest
// share of the code the core's build generated. Here growth and freeing are
// one compiled function, and an element type gets only the few loops it
// uses. Iterators are plain pointers.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

#include "lang/traits.hpp"

// Under AddressSanitizer every take goes through the compiled path, which
// keeps the chunks' free room poisoned.
#if defined(__SANITIZE_ADDRESS__)
#define QZ_ARENA_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QZ_ARENA_CHECKED 1
#endif
#endif
#ifndef QZ_ARENA_CHECKED
#define QZ_ARENA_CHECKED 0
#endif

namespace quenzel::lang {

class Arena;

namespace detail {

// Storage taken from an Arena lies 8 bytes past a multiple of 16; the
// heap's blocks (16 bytes at least) lie on one, as operator new must align
// them for any type of their size. Freeing asks this first. (Were an
// allocator to break that, a block would be kept, not freed twice.) Where
// the types' alignment stops short of 16 (32-bit ARM), so does the heap's:
// there an arena takes plain heap blocks, which their owners free.
inline constexpr bool kArenaByAddress = alignof(std::max_align_t) >= 16;
inline bool arena_held(const void* p) noexcept {
  return kArenaByAddress && (reinterpret_cast<__UINTPTR_TYPE__>(p) & 8) != 0;
}
// A value in an arena was ended: under AddressSanitizer its bytes are
// poisoned, so that a stale pointer to it is caught.
#if QZ_ARENA_CHECKED
void arena_forget(void* p, std::size_t bytes) noexcept;
#else
inline void arena_forget(void*, std::size_t) noexcept {}
#endif

// A type whose value may be moved by copying its bytes, the source then
// being forgotten without its destructor: a handle that owns by pointer or
// holds its bytes inline. Marked by hand beside such types; a Vec and a
// OneOf move them so.
template <class T>
inline constexpr bool relocatable = trivially_copyable<T>;

// Moves `n` elements from `src` into the raw storage at `dst` and ends the
// sources; null for a type whose bytes can be copied.
using VecRelocate = void (*)(void* dst, void* src, std::size_t n) noexcept;

struct VecRaw {
  void* data = nullptr;
  std::size_t size = 0;
  std::size_t cap = 0;
};

// Grows the storage to hold exactly `want` elements of `elem` bytes (more
// than it holds), moving the elements over.
void vec_grow(VecRaw& raw, std::size_t elem, std::size_t want, VecRelocate relocate);
// The same, the new storage taken from `arena`.
void vec_grow_in(VecRaw& raw, Arena& arena, std::size_t elem, std::size_t want, VecRelocate relocate);
void vec_free(void* data) noexcept;
[[noreturn]] void vec_out_of_range();  // panics, as Rust's indexing does

// Room for one more element, taken before the old elements move, so that
// a new element made from one of them is built in place. Freed unless
// committed.
struct VecGrowth {
  VecGrowth(const VecRaw& raw, std::size_t elem);
  VecGrowth(const VecGrowth&) = delete;
  VecGrowth& operator=(const VecGrowth&) = delete;
  ~VecGrowth() {
    if (data) vec_free(data);
  }
  // Moves the old elements over and installs the new storage.
  void commit(VecRaw& raw, std::size_t elem, VecRelocate relocate) noexcept;

  void* data;
  std::size_t cap;
};

template <class T>
void vec_relocate(void* dst, void* src, std::size_t n) noexcept {
  T* to = static_cast<T*>(dst);
  T* from = static_cast<T*>(src);
  for (std::size_t i = 0; i < n; ++i) {
    ::new (static_cast<void*>(to + i)) T(std::move(from[i]));
    from[i].~T();
  }
}

}  // namespace detail

// Storage for the nodes of one parse, freed all at once with its owner
// (the parsed item): most of an item's lists and boxes are made in a few
// hundred bytes each and dropped together, and the allocator's call per
// block was a good part of a parse. What is taken is never freed on its own;
// a Vec that outgrows it moves to the heap. Nothing that outlives the owner
// may keep a node made in it: copies go to the heap, but moves do not.
class Arena {
 public:
  Arena() noexcept = default;
  // A copy's nodes are copied to the heap: it takes nothing along.
  Arena(const Arena&) noexcept {}
  Arena(Arena&& other) noexcept
      : chunk_(other.chunk_),
        next_(other.next_),
        end_(other.end_),
        next_chunk_(other.next_chunk_),
        chunk_bytes_(other.chunk_bytes_) {
    other.chunk_ = nullptr;
    other.next_ = other.end_ = nullptr;
  }
  Arena& operator=(const Arena&) noexcept { return *this; }
  // Keeps its own chunks too: nodes made in either may be left.
  Arena& operator=(Arena&& other) noexcept;
  ~Arena() {
    if (chunk_) release();
  }

  // Takes from `room` first, which the caller keeps and which must outlive
  // every node made in it (a parse's item on the caller's frame). Under
  // AddressSanitizer it is left unused, so that the heap's chunks catch a
  // node used once the arena is gone.
  void begin_in(void* room, std::size_t bytes) noexcept;

  // `bytes` for a value aligned to 8 at most: the arena's, or (past the
  // most it makes) a block of the heap's, which the value's owner frees.
  void* take(std::size_t bytes) {
    bytes = (bytes + 15) & ~std::size_t{15};
#if !QZ_ARENA_CHECKED
    if (static_cast<std::size_t>(end_ - next_) >= bytes) {
      char* p = next_;
      next_ += bytes;
      return p;
    }
#endif
    return take_slow(bytes);
  }

 private:
  void* take_slow(std::size_t bytes);
  void release() noexcept;
  void* chunk_ = nullptr;  // each chunk begins with the one made before
  char* next_ = nullptr;   // the free room of the chunk (or room) taken from
  char* end_ = nullptr;
  std::size_t next_chunk_ = 0;   // the size of the next chunk made for room; 0 for the first
  std::size_t chunk_bytes_ = 0;  // in all chunks made
};

template <class T>
class Vec {
 public:
  using value_type = T;
  using size_type = std::size_t;
  using iterator = T*;
  using const_iterator = const T*;

  Vec() noexcept = default;
  explicit Vec(std::size_t n) { resize(n); }
  Vec(std::size_t n, const T& value) { resize(n, value); }
  Vec(std::initializer_list<T> items) { append_copies(items.begin(), items.end()); }
  Vec(const Vec& other) { append_copies(other.begin(), other.end()); }
  Vec(Vec&& other) noexcept : raw_(other.raw_) { other.raw_ = detail::VecRaw{}; }
  Vec& operator=(const Vec& other) {
    if (this != &other) {
      clear();
      append_copies(other.begin(), other.end());
    }
    return *this;
  }
  // Leaves `other` empty, as std::vector's does.
  Vec& operator=(Vec&& other) noexcept {
    if (this != &other) {
      clear();
      if (raw_.data) detail::vec_free(raw_.data);
      raw_ = other.raw_;
      other.raw_ = detail::VecRaw{};
    }
    return *this;
  }
  ~Vec() {
    clear();
    if (raw_.data) detail::vec_free(raw_.data);
  }

  T* data() noexcept { return static_cast<T*>(raw_.data); }
  const T* data() const noexcept { return static_cast<const T*>(raw_.data); }
  T* begin() noexcept { return data(); }
  T* end() noexcept { return data() + raw_.size; }
  const T* begin() const noexcept { return data(); }
  const T* end() const noexcept { return data() + raw_.size; }

  std::size_t size() const noexcept { return raw_.size; }
  std::size_t capacity() const noexcept { return raw_.cap; }
  bool empty() const noexcept { return raw_.size == 0; }

  T& operator[](std::size_t i) noexcept { return data()[i]; }
  const T& operator[](std::size_t i) const noexcept { return data()[i]; }
  T& at(std::size_t i) {
    if (i >= raw_.size) detail::vec_out_of_range();
    return data()[i];
  }
  const T& at(std::size_t i) const {
    if (i >= raw_.size) detail::vec_out_of_range();
    return data()[i];
  }
  T& front() noexcept { return data()[0]; }
  const T& front() const noexcept { return data()[0]; }
  T& back() noexcept { return data()[raw_.size - 1]; }
  const T& back() const noexcept { return data()[raw_.size - 1]; }

  void reserve(std::size_t n) {
    if (n > raw_.cap) grow(n);
  }
  // The same, from `arena` when there is one, unless the vector's storage
  // is the heap's already.
  void reserve_in(Arena* arena, std::size_t n) {
    if (n <= raw_.cap) return;
    static_assert(alignof(T) <= 8, "arena storage is aligned to 8");
    if (arena && !raw_.data) {
      raw_.data = arena->take(n * sizeof(T));
      raw_.cap = n;
    } else if (arena && detail::arena_held(raw_.data)) {
      detail::vec_grow_in(raw_, *arena, sizeof(T), n, relocator());
    } else {
      grow(n);
    }
  }

  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (raw_.size == raw_.cap) return grow_emplace(std::forward<Args>(args)...);
    T* p = ::new (static_cast<void*>(end())) T(std::forward<Args>(args)...);
    ++raw_.size;
    return *p;
  }
  // Copies of `n` elements made by their bytes: only for values whose
  // copies share nothing and need no count (see TokenStream::append_unshared).
  void append_bytes(const T* first, std::size_t n) {
    reserve_for(n);
    if (n) __builtin_memcpy(static_cast<void*>(end()), static_cast<const void*>(first), n * sizeof(T));
    raw_.size += n;
  }
  // Room for `n` more, at least twice the old when growing.
  void reserve_for(std::size_t n) {
    const std::size_t need = raw_.size + n;
    if (need > raw_.cap) grow(grown_to(need));
  }
  void push_back(const T& value) { emplace_back(value); }
  void push_back(T&& value) { emplace_back(std::move(value)); }
  void pop_back() noexcept { data()[--raw_.size].~T(); }

  T* erase(const T* first, const T* last) {
    std::size_t at = index(first);
    std::size_t gone = static_cast<std::size_t>(last - first);
    if (gone == 0) return data() + at;
    for (std::size_t i = at; i + gone < raw_.size; ++i) data()[i] = std::move(data()[i + gone]);
    truncate(raw_.size - gone);
    return data() + at;
  }

  void resize(std::size_t n) {
    if (n < raw_.size) return truncate(n);
    if (n > raw_.cap) grow(grown_to(n));
    if constexpr (detail::trivially_default_constructible<T> && detail::trivially_copyable<T>) {
      if (n > raw_.size) __builtin_memset(static_cast<void*>(end()), 0, (n - raw_.size) * sizeof(T));  // what T() gives
      raw_.size = n;
    } else {
      while (raw_.size < n) {
        ::new (static_cast<void*>(end())) T();
        ++raw_.size;
      }
    }
  }
  void resize(std::size_t n, const T& value) {
    if (n < raw_.size) return truncate(n);
    if (n > raw_.cap) {
      T copy(value);  // `value` may be one of ours
      grow(grown_to(n));
      fill_to(n, copy);
    } else {
      fill_to(n, value);
    }
  }
  void assign(std::size_t n, const T& value) {
    T copy(value);
    clear();
    resize(n, copy);
  }
  void clear() noexcept { truncate(0); }
  // Gives up the storage, which the caller frees with detail::vec_free
  // (when not null); only for elements that need no destructor, and not
  // for storage taken from an arena.
  T* release() noexcept
    requires detail::trivially_destructible<T>
  {
    T* p = data();
    raw_ = detail::VecRaw{};
    return p;
  }
  // Counts the first `n` elements of the reserved room as held: for
  // trivially copyable elements written there directly.
  void set_size(std::size_t n) noexcept
    requires detail::trivially_copyable<T>
  {
    raw_.size = n;
  }
  void swap(Vec& other) noexcept { std::swap(raw_, other.raw_); }
  // Counts no element as held, without ending their lives: for an owner
  // that has ended them itself (see TokenStream's destructor).
  void forget_elements() noexcept { raw_.size = 0; }
  // The last `slots` places of the reserved room, given up by the vector
  // for the caller to keep something of its own there (it is freed with
  // the storage); null when fewer are free.
  void* take_tail_room(std::size_t slots) noexcept {
    if (raw_.cap - raw_.size < slots) return nullptr;
    raw_.cap -= slots;
    return data() + raw_.cap;
  }

  friend bool operator==(const Vec& a, const Vec& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!(a[i] == b[i])) return false;
    }
    return true;
  }

 private:
  static constexpr detail::VecRelocate relocator() noexcept {
    if constexpr (detail::relocatable<T>) {
      return nullptr;
    } else {
      return &detail::vec_relocate<T>;
    }
  }
  // Out of line, so that the common path of `emplace_back` inlines.
  template <class... Args>
  [[gnu::noinline]] T& grow_emplace(Args&&... args) {
    check_alignment();
    detail::VecGrowth growth(raw_, sizeof(T));
    T* p = ::new (static_cast<void*>(static_cast<T*>(growth.data) + raw_.size)) T(std::forward<Args>(args)...);
    growth.commit(raw_, sizeof(T), relocator());
    ++raw_.size;
    return *p;
  }
  static constexpr void check_alignment() {
    static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned element type");
  }
  void grow(std::size_t want) {
    check_alignment();
    detail::vec_grow(raw_, sizeof(T), want, relocator());
  }
  // Room for `n` when growing by more than one, at least twice the old.
  std::size_t grown_to(std::size_t n) const noexcept { return n < 2 * raw_.cap ? 2 * raw_.cap : n; }
  std::size_t index(const T* pos) const noexcept { return static_cast<std::size_t>(pos - data()); }
  void truncate(std::size_t n) noexcept {
    if constexpr (!detail::trivially_destructible<T>) {
      for (std::size_t i = raw_.size; i > n; --i) data()[i - 1].~T();
    }
    raw_.size = n;
  }
  void fill_to(std::size_t n, const T& value) {
    while (raw_.size < n) {
      ::new (static_cast<void*>(end())) T(value);
      ++raw_.size;
    }
  }
  void append_copies(const T* first, const T* last) {
    reserve(raw_.size + static_cast<std::size_t>(last - first));
    for (; first != last; ++first) {
      ::new (static_cast<void*>(end())) T(*first);
      ++raw_.size;
    }
  }

  detail::VecRaw raw_;
};

template <class T>
inline constexpr bool detail::relocatable<Vec<T>> = true;

// A read-only view of consecutive elements (a Vec's, an array's, or one
// value's), as std::span<const T>.
template <class T>
class Slice {
 public:
  constexpr Slice() noexcept = default;
  constexpr Slice(const T* data, std::size_t size) noexcept : data_(data), size_(size) {}
  template <std::size_t N>
  constexpr Slice(const T (&array)[N]) noexcept : data_(array), size_(N) {}
  Slice(const Vec<T>& vec) noexcept : data_(vec.data()), size_(vec.size()) {}

  constexpr const T* data() const noexcept { return data_; }
  constexpr std::size_t size() const noexcept { return size_; }
  constexpr bool empty() const noexcept { return size_ == 0; }
  constexpr const T* begin() const noexcept { return data_; }
  constexpr const T* end() const noexcept { return data_ + size_; }
  constexpr const T& operator[](std::size_t i) const noexcept { return data_[i]; }
  constexpr const T& front() const noexcept { return data_[0]; }
  constexpr const T& back() const noexcept { return data_[size_ - 1]; }
  constexpr Slice subspan(std::size_t offset, std::size_t count = static_cast<std::size_t>(-1)) const noexcept {
    if (offset > size_) offset = size_;
    if (count > size_ - offset) count = size_ - offset;
    return Slice(data_ + offset, count);
  }
  constexpr Slice first(std::size_t count) const noexcept { return subspan(0, count); }

 private:
  const T* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace quenzel::lang
