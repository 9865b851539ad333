// Arrays that may hold a whole mesh. Natively on Linux their storage is
// mapped on the system's large pages, so that filling a mesh of a million
// faces takes dozens of page faults instead of tens of thousands; elsewhere,
// and for small arrays, it comes from the free store as usual.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

// Storage of at least bytes bytes; throws std::bad_alloc when there is none.
void* AllocateLargeArray(size_t bytes);
// Gives back what AllocateLargeArray(bytes) returned.
void FreeLargeArray(void* storage, size_t bytes) noexcept;

template <typename T>
struct LargeArrayAllocator {
  using value_type = T;

  LargeArrayAllocator() = default;
  template <typename U>
  LargeArrayAllocator(const LargeArrayAllocator<U>&) noexcept {}

  T* allocate(size_t count) {
    if (count > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(AllocateLargeArray(count * sizeof(T)));
  }
  void deallocate(T* storage, size_t count) noexcept { FreeLargeArray(storage, count * sizeof(T)); }

  template <typename U>
  bool operator==(const LargeArrayAllocator<U>&) const noexcept {
    return true;
  }
};

template <typename T>
using LargeArray = std::vector<T, LargeArrayAllocator<T>>;
