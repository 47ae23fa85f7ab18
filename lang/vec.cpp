#include "lang/vec.hpp"

#include <cstring>
#include <new>

#include "lang/panic.hpp"

#if QZ_ARENA_CHECKED
#include <sanitizer/asan_interface.h>
#define QZ_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define QZ_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define QZ_POISON(p, n) ((void)(p), (void)(n))
#define QZ_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace quenzel::lang {

namespace {

// The first chunk holds the nodes of a common item; an item that needs more
// gets chunks twice as large each time, up to a size the allocator still
// serves from its heap. A list too large for the chunk's free room gets a
// block of its own, as it would without the arena, and the room is kept.
constexpr std::size_t kFirstChunk = 8192;
constexpr std::size_t kLastChunk = 65536;
// Past this much, takes are the heap's own blocks, which their owners free
// as they go (a block the allocator gives is not one the arena's storage
// is told by): the arena's chunks of a huge item were all handed back at
// once, and a malloc that returns them to the system faulted them in again
// at the next parse.
constexpr std::size_t kMostChunks = 4 << 20;
// A chunk begins with the one before it; its room begins after that word,
// 8 bytes past the chunk's alignment of 16, as Arena's storage lies.
constexpr std::size_t kChunkHeader = sizeof(void*);

void*& chunk_prev(void* chunk) { return *static_cast<void**>(chunk); }

}  // namespace

void* Arena::take_slow(std::size_t bytes) {
  if (!detail::kArenaByAddress) return ::operator new(bytes);
  if (static_cast<std::size_t>(end_ - next_) < bytes) {
    if (bytes > static_cast<std::size_t>(-1) / 4) throw std::bad_alloc();
    if (chunk_bytes_ >= kMostChunks) return ::operator new(bytes);
    if (bytes > kFirstChunk / 2) {
      void* block = ::operator new(bytes + kChunkHeader);
      chunk_prev(block) = chunk_;
      chunk_ = block;
      chunk_bytes_ += bytes;
      return static_cast<char*>(block) + kChunkHeader;
    }
    const std::size_t size = next_chunk_ ? next_chunk_ : kFirstChunk;
    chunk_bytes_ += size;
    next_chunk_ = size < kLastChunk ? 2 * size : size;
    void* chunk = ::operator new(size);
    chunk_prev(chunk) = chunk_;
    chunk_ = chunk;
    next_ = static_cast<char*>(chunk) + kChunkHeader;
    end_ = static_cast<char*>(chunk) + size;
    QZ_POISON(next_, size - kChunkHeader);
  }
  char* p = next_;
  next_ += bytes;
  QZ_UNPOISON(p, bytes);
  return p;
}

void Arena::begin_in(void* room, std::size_t bytes) noexcept {
#if QZ_ARENA_CHECKED
  (void)room;
  (void)bytes;
#else
  // 8 past a multiple of 16, as every take is.
  char* first = static_cast<char*>(room) + ((24 - reinterpret_cast<__UINTPTR_TYPE__>(room) % 16) % 16);
  char* end = static_cast<char*>(room) + bytes;
  if (!detail::kArenaByAddress || chunk_ || next_ != end_ || first >= end) return;
  next_ = first;
  end_ = first + ((end - first) & ~std::ptrdiff_t{15});
#endif
}

void Arena::release() noexcept {
  for (void* chunk = chunk_; chunk;) {
    void* prev = chunk_prev(chunk);
    ::operator delete(chunk);
    chunk = prev;
  }
}

Arena& Arena::operator=(Arena&& other) noexcept {
  if (this == &other || !other.chunk_) return *this;
  void* oldest = other.chunk_;
  while (chunk_prev(oldest)) oldest = chunk_prev(oldest);
  chunk_prev(oldest) = chunk_;
  chunk_ = other.chunk_;
  next_ = other.next_;
  end_ = other.end_;
  next_chunk_ = other.next_chunk_;
  chunk_bytes_ += other.chunk_bytes_;
  other.chunk_ = nullptr;
  other.next_ = other.end_ = nullptr;
  return *this;
}

}  // namespace quenzel::lang

namespace quenzel::lang::detail {

namespace {

// Sixteen bytes at least: the allocator then aligns the block to 16, which
// tells it from an arena's storage.
std::size_t vec_bytes(std::size_t count, std::size_t elem) {
  std::size_t bytes;
  if (__builtin_mul_overflow(count, elem, &bytes) || bytes > static_cast<std::size_t>(-1) / 2) throw std::bad_alloc();
  return bytes < 16 ? 16 : bytes;
}

// Moves the elements into `data`, frees the old storage and installs the new.
// Most vectors grow from nothing: no call to free a null block then.
void vec_install(VecRaw& raw, void* data, std::size_t cap, std::size_t elem, VecRelocate relocate) noexcept {
  if (raw.data) {
    if (raw.size != 0) {
      if (relocate) {
        relocate(data, raw.data, raw.size);
      } else {
        std::memcpy(data, raw.data, raw.size * elem);
      }
    }
    if (!arena_held(raw.data))
      ::operator delete(raw.data);
    else
      QZ_POISON(raw.data, raw.cap * elem);  // left in the arena; a stale pointer into it is caught
  }
  raw.data = data;
  raw.cap = cap;
}

}  // namespace

void vec_grow(VecRaw& raw, std::size_t elem, std::size_t want, VecRelocate relocate) {
  vec_install(raw, ::operator new(vec_bytes(want, elem)), want, elem, relocate);
}

void vec_grow_in(VecRaw& raw, Arena& arena, std::size_t elem, std::size_t want, VecRelocate relocate) {
  vec_install(raw, arena.take(vec_bytes(want, elem)), want, elem, relocate);
}

// Doubles the room, from one: big syntax nodes stay in the allocator's fast
// size classes.
VecGrowth::VecGrowth(const VecRaw& raw, std::size_t elem)
    : data(nullptr), cap(raw.cap != 0 ? raw.cap * 2 : 1) {
  data = ::operator new(vec_bytes(cap, elem));
}

void VecGrowth::commit(VecRaw& raw, std::size_t elem, VecRelocate relocate) noexcept {
  vec_install(raw, data, cap, elem, relocate);
  data = nullptr;
}

void vec_free(void* data) noexcept {
  if (!arena_held(data)) ::operator delete(data);
}

#if QZ_ARENA_CHECKED
void arena_forget(void* p, std::size_t bytes) noexcept { QZ_POISON(p, bytes); }
#endif

void vec_out_of_range() { panic("index out of bounds"); }

}  // namespace quenzel::lang::detail
