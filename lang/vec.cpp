#include "lang/vec.hpp"

#include <cstring>
#include <new>
#include <stdexcept>

namespace quenzel::lang::detail {

namespace {

// Doubles the room. Big syntax nodes start at one, so that small lists stay
// in the allocator's fast size classes.
std::size_t next_capacity(std::size_t cap, std::size_t elem, std::size_t want) {
  std::size_t next = cap != 0 ? cap * 2 : 1;
  if (next < want) next = want;
  std::size_t bytes;
  if (__builtin_mul_overflow(next, elem, &bytes) || bytes > static_cast<std::size_t>(-1) / 2) throw std::bad_alloc();
  return next;
}

void move_elements(void* to, VecRaw& raw, std::size_t elem, VecRelocate relocate) noexcept {
  if (raw.size == 0) return;
  if (relocate) {
    relocate(to, raw.data, raw.size);
  } else {
    std::memcpy(to, raw.data, raw.size * elem);
  }
}

}  // namespace

void vec_grow(VecRaw& raw, std::size_t elem, std::size_t want, VecRelocate relocate) {
  std::size_t bytes;
  if (__builtin_mul_overflow(want, elem, &bytes) || bytes > static_cast<std::size_t>(-1) / 2) throw std::bad_alloc();
  void* data = ::operator new(bytes);
  move_elements(data, raw, elem, relocate);
  ::operator delete(raw.data);
  raw.data = data;
  raw.cap = want;
}

VecGrowth::VecGrowth(const VecRaw& raw, std::size_t elem)
    : data(nullptr), cap(next_capacity(raw.cap, elem, raw.size + 1)) {
  data = ::operator new(cap * elem);
}

void VecGrowth::commit(VecRaw& raw, std::size_t elem, VecRelocate relocate) noexcept {
  move_elements(data, raw, elem, relocate);
  ::operator delete(raw.data);
  raw.data = data;
  raw.cap = cap;
  data = nullptr;
}

void vec_free(void* data) noexcept { ::operator delete(data); }

void vec_out_of_range() { throw std::out_of_range("index out of range"); }

}  // namespace quenzel::lang::detail
