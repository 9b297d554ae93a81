// Memory taken from the system as fresh pages, which read as zero until they
// are written. A buffer made of them costs a page fault only where it is
// used, and one that a run never uses costs nothing; a std::vector of bytes
// would write every byte of it first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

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

// A byte buffer of fresh pages. Unlike a vector it never visits its bytes
// one by one, to make them or to drop them: a buffer made and released at
// every run costs nothing but the pages used.
class ZeroPageBytes {
 public:
  ZeroPageBytes() = default;
  explicit ZeroPageBytes(size_t size) : bytes_(static_cast<uint8_t*>(AllocateZeroPages(size))), size_(size) {}
  ZeroPageBytes(ZeroPageBytes&& other) noexcept : bytes_(other.bytes_), size_(other.size_) {
    other.bytes_ = nullptr;
    other.size_ = 0;
  }
  ZeroPageBytes& operator=(ZeroPageBytes&& other) noexcept {
    if (this != &other) {
      clear();
      std::swap(bytes_, other.bytes_);
      std::swap(size_, other.size_);
    }
    return *this;
  }
  ZeroPageBytes(const ZeroPageBytes&) = delete;
  ZeroPageBytes& operator=(const ZeroPageBytes&) = delete;
  ~ZeroPageBytes() { clear(); }

  // size bytes of value, as std::vector::assign leaves them; a buffer of
  // that size already is overwritten rather than made again.
  void assign(size_t size, uint8_t value) {
    if (size != size_) {
      *this = ZeroPageBytes(size);
      if (value != 0) std::memset(bytes_, value, size);
    } else if (size > 0) {
      std::memset(bytes_, value, size);
    }
  }
  void clear() noexcept {
    if (bytes_ != nullptr) FreeZeroPages(bytes_, size_);
    bytes_ = nullptr;
    size_ = 0;
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  uint8_t* data() { return bytes_; }
  const uint8_t* data() const { return bytes_; }
  uint8_t* begin() { return bytes_; }
  uint8_t* end() { return bytes_ + size_; }
  const uint8_t* begin() const { return bytes_; }
  const uint8_t* end() const { return bytes_ + size_; }
  uint8_t& operator[](size_t i) { return bytes_[i]; }
  const uint8_t& operator[](size_t i) const { return bytes_[i]; }

 private:
  uint8_t* bytes_ = nullptr;
  size_t size_ = 0;
};

}  // namespace zeb::platform
