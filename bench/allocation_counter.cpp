#include "bench/allocation_counter.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

// Every block carries its size in front, so deletes can be counted too.
constexpr size_t kHeader = alignof(std::max_align_t);

bool counting = false;
AllocationCounts counts;
int64_t liveBytes = 0;

void* Allocate(size_t size) {
  void* block = std::malloc(size + kHeader);
  if (block == nullptr) throw std::bad_alloc();
  *static_cast<size_t*>(block) = size;
  if (counting) {
    ++counts.allocations;
    counts.bytes += static_cast<int64_t>(size);
    liveBytes += static_cast<int64_t>(size);
    counts.peakBytes = std::max(counts.peakBytes, liveBytes);
  }
  return static_cast<char*>(block) + kHeader;
}

void Free(void* pointer) {
  if (pointer == nullptr) return;
  void* block = static_cast<char*>(pointer) - kHeader;
  if (counting) liveBytes -= static_cast<int64_t>(*static_cast<size_t*>(block));
  std::free(block);
}

}  // namespace

AllocationScope::AllocationScope() {
  counts = {};
  liveBytes = 0;
  counting = true;
}

AllocationCounts AllocationScope::Stop() {
  counting = false;
  return counts;
}

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
// The library's own nothrow forms may not reach the ones above (they do
// not under AddressSanitizer), and their blocks come back through the
// deletes here.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t& nothrow) noexcept {
  return operator new(size, nothrow);
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept { Free(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { Free(pointer); }
void operator delete(void* pointer) noexcept { Free(pointer); }
void operator delete[](void* pointer) noexcept { Free(pointer); }
void operator delete(void* pointer, size_t) noexcept { Free(pointer); }
void operator delete[](void* pointer, size_t) noexcept { Free(pointer); }
