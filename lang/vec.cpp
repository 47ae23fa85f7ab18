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
    ::operator delete(raw.data);
  }
  raw.data = data;
  raw.cap = cap;
}

}  // namespace

void vec_grow(VecRaw& raw, std::size_t elem, std::size_t want, VecRelocate relocate) {
  vec_install(raw, ::operator new(vec_bytes(want, elem)), want, elem, relocate);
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

void vec_free(void* data) noexcept { ::operator delete(data); }

void vec_out_of_range() { panic("index out of bounds"); }

}  // namespace quenzel::lang::detail
