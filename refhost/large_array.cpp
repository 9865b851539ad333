#include "refhost/large_array.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

#if defined(__linux__)
// Below this an array takes its place in the free store; above it a mapping
// of its own, advised onto large pages and given back whole. Only the large
// pages the mapping holds whole are used, so its tail costs no more memory
// than the free store's would.
constexpr size_t kMappedFrom = size_t{1} << 20;
constexpr size_t kPage = 4096;
constexpr uintptr_t kLargePage = uintptr_t{2} << 20;

size_t MappedSize(size_t bytes) { return (bytes + kPage - 1) / kPage * kPage; }

// A mapping of size bytes that starts on a large page: one larger by a large
// page, cut down to the aligned part.
void* MapAligned(size_t size) {
  const size_t reserved = size + kLargePage;
  void* mapped =
      mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = (start + kLargePage - 1) & ~(kLargePage - 1);
  if (aligned > start) munmap(mapped, aligned - start);
  const uintptr_t end = aligned + size;
  if (start + reserved > end) munmap(reinterpret_cast<void*>(end), start + reserved - end);
  return reinterpret_cast<void*>(aligned);
}
#endif

}  // namespace

void* AllocateLargeArray(size_t bytes) {
#if defined(__linux__)
  if (bytes >= kMappedFrom) {
    void* storage = MapAligned(MappedSize(bytes));
    // Advice only: without large pages the mapping works the same.
    madvise(storage, MappedSize(bytes), MADV_HUGEPAGE);
    return storage;
  }
#endif
  return ::operator new(bytes);
}

void FreeLargeArray(void* storage, [[maybe_unused]] size_t bytes) noexcept {
#if defined(__linux__)
  if (bytes >= kMappedFrom) {
    munmap(storage, MappedSize(bytes));
    return;
  }
#endif
  ::operator delete(storage);
}
