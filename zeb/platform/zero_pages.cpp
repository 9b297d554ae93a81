/*
 * Hands out zeroed memory from a private anonymous mapping, or from calloc in AddressSanitizer
 * builds, and throws std::bad_alloc when none is given. FreeZeroPages must get the same byte count
 * as the allocation, because munmap takes a length. PrefaultForWriting asks the kernel to populate
 * the whole pages of a range in one call.
 */
#include "zeb/platform/zero_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

// AddressSanitizer checks the bounds of what malloc gives, not of mapped
// pages: sanitized builds take the memory from calloc to keep that check.
#if defined(__SANITIZE_ADDRESS__)
#define ZEB_ZERO_PAGES_FROM_CALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEB_ZERO_PAGES_FROM_CALLOC 1
#endif
#endif

namespace zeb::platform {

void* AllocateZeroPages(size_t bytes) {
  // A request of 0 is taken as 1, so mmap gets a length it accepts. FreeZeroPages maps 0 to 1 the
  // same way.
  if (bytes == 0) bytes = 1;
#ifdef ZEB_ZERO_PAGES_FROM_CALLOC
  void* memory = std::calloc(bytes, 1);
  if (memory == nullptr) throw std::bad_alloc();
#else
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
#endif
  return memory;
}

void FreeZeroPages(void* memory, size_t bytes) {
  if (memory == nullptr) return;
#ifdef ZEB_ZERO_PAGES_FROM_CALLOC
  (void)bytes;
  std::free(memory);
#else
  munmap(memory, bytes == 0 ? 1 : bytes);
#endif
}

void PrefaultForWriting(void* memory, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  const uintptr_t pageSize = 4096;
  // Only whole pages are populated: for memory 0x1010 and bytes 0x3000, start is 0x2000 and end is
  // 0x4000, giving two pages. The partial pages at either end fault in when used.
  const uintptr_t start = (reinterpret_cast<uintptr_t>(memory) + pageSize - 1) & ~(pageSize - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(memory) + bytes) & ~(pageSize - 1);
  // The result is ignored; pages not populated are faulted in on first use.
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
  (void)memory;
  (void)bytes;
#endif
}

}  // namespace zeb::platform
