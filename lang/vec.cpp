#include "lang/vec.hpp"

#include <cstring>
#include <new>

#include "lang/panic.hpp"

namespace quenzel::lang::detail {

namespace {

std::size_t vec_bytes(std::size_t count, std::size_t elem) {
  std::size_t bytes;
  if (__builtin_mul_overflow(count, elem, &bytes) || bytes > static_cast<std::size_t>(-1) / 2) throw std::bad_alloc();
  return bytes;
}

// A derive call makes and drops a few dozen small arrays (syntax nodes,
// token streams), and the general allocator serves that many at once
// slowly. Each thread keeps freed blocks of a few sizes for the next
// arrays. Sanitizer builds allocate every block afresh, so that a use
// after free is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define QZ_POOL_ARRAYS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QZ_POOL_ARRAYS 0
#endif
#endif
#ifndef QZ_POOL_ARRAYS
#define QZ_POOL_ARRAYS 1
#endif

#if QZ_POOL_ARRAYS
struct FreeArray {
  FreeArray* next;
};

// Blocks of 16, 32, ... 1024 bytes; larger ones come from the allocator.
constexpr unsigned kArrayClasses = 7;
constexpr std::size_t kLargestPooled = std::size_t{16} << (kArrayClasses - 1);
constexpr unsigned kArrayKeep = 64;  // per size

// Plain data, constant-initialised: a thread reaches it without a guard.
// The reaper hands the blocks back when the thread ends; a block freed
// after that goes to the allocator.
struct ArrayPool {
  FreeArray* head[kArrayClasses];
  unsigned count[kArrayClasses];
  bool reaper_set;
  bool closed;
};
constinit thread_local ArrayPool array_pool{};

struct ArrayPoolReaper {
  ~ArrayPoolReaper() {
    ArrayPool& pool = array_pool;
    pool.closed = true;
    for (FreeArray*& head : pool.head) {
      while (head) {
        FreeArray* next = head->next;
        ::operator delete(static_cast<void*>(head));
        head = next;
      }
    }
  }
};

[[gnu::noinline]] void set_reaper() {
  static thread_local ArrayPoolReaper reaper;
  (void)&reaper;
  array_pool.reaper_set = true;
}

// The class of a block of `bytes` (at most kLargestPooled).
inline unsigned size_class(std::size_t bytes) {
  return bytes <= 16 ? 0 : static_cast<unsigned>(64 - __builtin_clzll(static_cast<unsigned long long>(bytes - 1)) - 4);
}
#endif

void* array_allocate(std::size_t bytes) {
#if QZ_POOL_ARRAYS
  if (bytes <= kLargestPooled) {
    const unsigned c = size_class(bytes);
    ArrayPool& pool = array_pool;
    if (FreeArray* block = pool.head[c]) {
      pool.head[c] = block->next;
      --pool.count[c];
      return block;
    }
    return ::operator new(std::size_t{16} << c);
  }
#endif
  return ::operator new(bytes);
}

void array_release(void* data, std::size_t bytes) noexcept {
#if QZ_POOL_ARRAYS
  if (bytes <= kLargestPooled) {
    const unsigned c = size_class(bytes);
    ArrayPool& pool = array_pool;
    if (pool.count[c] < kArrayKeep && !pool.closed) {
      if (!pool.reaper_set) set_reaper();
      pool.head[c] = ::new (data) FreeArray{pool.head[c]};
      ++pool.count[c];
      return;
    }
  }
#else
  (void)bytes;
#endif
  ::operator delete(data);
}

#undef QZ_POOL_ARRAYS

// Moves the elements into `data`, frees the old storage and installs the new.
void vec_install(VecRaw& raw, void* data, std::size_t cap, std::size_t elem, VecRelocate relocate) noexcept {
  if (raw.size != 0) {
    if (relocate) {
      relocate(data, raw.data, raw.size);
    } else {
      std::memcpy(data, raw.data, raw.size * elem);
    }
  }
  if (raw.data) array_release(raw.data, raw.cap * elem);
  raw.data = data;
  raw.cap = cap;
}

}  // namespace

void vec_grow(VecRaw& raw, std::size_t elem, std::size_t want, VecRelocate relocate) {
  vec_install(raw, array_allocate(vec_bytes(want, elem)), want, elem, relocate);
}

// Doubles the room, from one: big syntax nodes stay in the allocator's fast
// size classes.
VecGrowth::VecGrowth(const VecRaw& raw, std::size_t elem)
    : data(nullptr), cap(raw.cap != 0 ? raw.cap * 2 : 1), elem(elem) {
  data = array_allocate(vec_bytes(cap, elem));
}

void VecGrowth::commit(VecRaw& raw, std::size_t elem, VecRelocate relocate) noexcept {
  vec_install(raw, data, cap, elem, relocate);
  data = nullptr;
}

void vec_free(void* data, std::size_t bytes) noexcept { array_release(data, bytes); }

void vec_out_of_range() { panic("index out of bounds"); }

}  // namespace quenzel::lang::detail
