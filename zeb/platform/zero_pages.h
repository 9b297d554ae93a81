// Memory taken from the system as fresh pages, which read as zero until they
// are written. A buffer made of them costs a page fault only where it is
// used, and one that a run never uses costs nothing; a std::vector of bytes
// would write every byte of it first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace zeb::platform {

// bytes of zeros; throws std::bad_alloc when the system has none.
void* AllocateZeroPages(size_t bytes);
void FreeZeroPages(void* memory, size_t bytes);

// Maps in, with one call, the whole pages of [memory, memory + bytes) that a
// caller is about to write all of: one page fault each would cost more. Does
// nothing where the system cannot (the memory is then faulted in as used).
void PrefaultForWriting(void* memory, size_t bytes);

// The same for the room a vector is about to fill up to count elements.
template <typename Vector>
void PrefaultRoom(Vector& vector, size_t count) {
  if (vector.capacity() < count) vector.reserve(count);
  PrefaultForWriting(vector.data(), count * sizeof(typename Vector::value_type));
}

// For containers of plain values: a new container's elements are the zeros
// the memory holds and are not written. (Elements added later within the
// capacity, after the container shrank, keep what that memory held.)
template <typename T>
struct ZeroPageAllocator {
  static_assert(std::is_trivially_default_constructible_v<T>);
  using value_type = T;

  ZeroPageAllocator() = default;
  template <typename U>
  ZeroPageAllocator(const ZeroPageAllocator<U>&) noexcept {}

  T* allocate(size_t count) { return static_cast<T*>(AllocateZeroPages(count * sizeof(T))); }
  void deallocate(T* memory, size_t count) noexcept { FreeZeroPages(memory, count * sizeof(T)); }

  template <typename U>
  void construct(U* element) noexcept {
    ::new (static_cast<void*>(element)) U;
  }
  template <typename U, typename... Arguments>
  void construct(U* element, Arguments&&... arguments) {
    ::new (static_cast<void*>(element)) U(std::forward<Arguments>(arguments)...);
  }

  friend bool operator==(const ZeroPageAllocator&, const ZeroPageAllocator&) { return true; }
};

using ZeroPageBytes = std::vector<uint8_t, ZeroPageAllocator<uint8_t>>;

}  // namespace zeb::platform
