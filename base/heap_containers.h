// heap_containers.h - the standard strings and lists of the runtime, on the
// controller's heap.
//
// The runtime allocates only from the controller's heap: its strings and
// lists take their blocks through checked_calloc (a shortage ends on the
// out-of-memory screen, as every allocation of the runtime does, and the
// allocation fault walks reach them) and give them back with f_free.
#ifndef QV_BASE_HEAP_CONTAINERS_H
#define QV_BASE_HEAP_CONTAINERS_H

#include <cstddef>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "tovi.h"

template <class T>
struct HeapAllocator {
  using value_type = T;
  HeapAllocator() = default;
  template <class U>
  constexpr HeapAllocator(const HeapAllocator<U>& /*other*/) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(checked_calloc(n, sizeof(T))); }
  void deallocate(T* block, std::size_t /*n*/) noexcept { f_free(block); }
  template <class U>
  bool operator==(const HeapAllocator<U>& /*other*/) const noexcept {
    return true;
  }
};

using HeapString = std::basic_string<char, std::char_traits<char>, HeapAllocator<char>>;
template <class T>
using HeapVector = std::vector<T, HeapAllocator<T>>;

#endif
