// memory.cpp - the platform's heap: the C heap (thread-safe, one for all
// tasks) within a controller's size, with injected allocation failures, and
// its memory status.
//
// The heap counts the bytes of the blocks it holds as the C heap sizes them
// (malloc_usable_size); a request that would take it past its size fails
// before the C heap is asked, so data that asks for gigabytes ends on the
// runtime's out-of-memory path in every build.
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "sim.h"

namespace tovi {
namespace {

// Counts an allocation call and takes it from the injected budget; false
// when it must fail.
bool allocation_allowed(Sim& s) {
  if (++s.allocations == s.failing_allocation.load()) return false;
  long left = s.allocations_left.load();
  for (;;) {
    if (left < 0) return true;
    if (left == 0) return false;
    if (s.allocations_left.compare_exchange_weak(left, left - 1)) return true;
  }
}

// True when `size` more bytes fit beside what the heap holds, `freed` bytes
// of it about to go.
bool fits_in_heap(const Sim& s, std::size_t size, std::size_t freed = 0) {
  const std::size_t used = s.heap_used.load();
  const std::size_t held = used > freed ? used - freed : 0;
  const std::size_t limit = s.heap_size.load();
  return size <= limit && held <= limit - size;
}

// The list of held blocks, when asked for: start -> (size, serial).
struct BlockList {
  std::atomic<bool> on{false};
  std::mutex lock;
  std::map<const void*, std::pair<std::size_t, std::uint64_t>> blocks;
  std::uint64_t serial = 0;
};

BlockList& block_list() {
  static BlockList list;
  return list;
}

void list_block(const void* block, std::size_t size) {
  BlockList& l = block_list();
  if (!l.on.load()) return;
  const std::lock_guard<std::mutex> hold(l.lock);
  l.blocks[block] = {size, l.serial++};
}

// The size the list held for the block (0 when it held none).
std::size_t unlist_block(const void* block) {
  BlockList& l = block_list();
  if (!l.on.load()) return 0;
  const std::lock_guard<std::mutex> hold(l.lock);
  const auto it = l.blocks.find(block);
  if (it == l.blocks.end()) return 0;
  const std::size_t size = it->second.first;
  l.blocks.erase(it);
  return size;
}

void count_block(Sim& s, void* block) { s.heap_used += malloc_usable_size(block); }

void uncount_block(Sim& s, void* block) {
  const std::size_t size = malloc_usable_size(block);
  std::size_t used = s.heap_used.load();
  while (!s.heap_used.compare_exchange_weak(used, used > size ? used - size : 0)) {
  }
}

void* failed(Sim& s) {
  s.set_errno(tovi_sim::kErrNoMemory);
  return nullptr;
}

// A block the C heap gave, counted; null (after kErrNoMemory) when it gave none.
void* counted(Sim& s, void* p) {
  if (p == nullptr) return failed(s);
  count_block(s, p);
  return p;
}

}  // namespace
}  // namespace tovi

using tovi::CallKind;
using tovi::Sim;

// A request for 0 bytes gets a block of its own, so null always means failure.

extern "C" void* f_malloc(size_t size) {
  Sim& s = tovi::sim();
  s.sync_point("f_malloc", CallKind::kPlain);
  if (!tovi::allocation_allowed(s) || !tovi::fits_in_heap(s, size)) return tovi::failed(s);
  void* p = tovi::counted(s, std::malloc(size != 0 ? size : 1));
  if (p != nullptr) tovi::list_block(p, size);
  return p;
}

extern "C" void* f_calloc(size_t count, size_t size) {
  Sim& s = tovi::sim();
  s.sync_point("f_calloc", CallKind::kPlain);
  size_t total;
  if (__builtin_mul_overflow(count, size, &total)) return tovi::failed(s);
  if (!tovi::allocation_allowed(s) || !tovi::fits_in_heap(s, total)) return tovi::failed(s);
  void* p = tovi::counted(s, std::calloc(total != 0 ? total : 1, 1));
  if (p != nullptr) tovi::list_block(p, total);
  return p;
}

// On a failure the block stays as it was.
extern "C" void* f_realloc(void* block, size_t size) {
  Sim& s = tovi::sim();
  s.sync_point("f_realloc", CallKind::kPlain);
  const std::size_t old_size = block != nullptr ? malloc_usable_size(block) : 0;
  if (!tovi::allocation_allowed(s) || !tovi::fits_in_heap(s, size, old_size)) {
    return tovi::failed(s);
  }
  std::size_t listed = 0;
  if (block != nullptr) {
    tovi::uncount_block(s, block);
    listed = tovi::unlist_block(block);
  }
  void* p = std::realloc(block, size != 0 ? size : 1);
  if (p == nullptr) {
    if (block != nullptr) {
      tovi::count_block(s, block);
      if (listed != 0) tovi::list_block(block, listed);
    }
    return tovi::failed(s);
  }
  tovi::count_block(s, p);
  tovi::list_block(p, size);
  return p;
}

extern "C" void f_free(void* block) {
  Sim& s = tovi::sim();
  s.sync_point("f_free", CallKind::kPlain);
  if (block != nullptr) {
    tovi::uncount_block(s, block);
    static_cast<void>(tovi::unlist_block(block));
  }
  std::free(block);
}

// The heap's figures, each at most INT_MAX: 0 the bytes it holds, 1 its
// size, 2 the bytes still free; another kind 0.
extern "C" int f_os_getmemstatus(std::int16_t kind) {
  Sim& s = tovi::sim();
  s.sync_point("f_os_getmemstatus", CallKind::kPlain);
  const std::size_t used = s.heap_used.load();
  const std::size_t size = s.heap_size.load();
  std::size_t figure = 0;
  switch (kind) {
    case 0:
      figure = used;
      break;
    case 1:
      figure = size;
      break;
    case 2:
      figure = size > used ? size - used : 0;
      break;
    default:
      break;
  }
  return static_cast<int>(std::min<std::size_t>(figure, INT_MAX));
}

extern "C" void* f_memcpy(void* dst, const void* src, size_t n) {
  tovi::sim().sync_point("f_memcpy", CallKind::kPlain);
  if (n != 0) std::memcpy(dst, src, n);
  return dst;
}

extern "C" void* f_memset(void* dst, int c, size_t n) {
  tovi::sim().sync_point("f_memset", CallKind::kPlain);
  if (n != 0) std::memset(dst, c, n);
  return dst;
}

namespace tovi_sim {

void fail_allocations_after(long n) { tovi::sim().allocations_left.store(n < 0 ? -1 : n); }

void fail_nth_allocation(long n) {
  tovi::Sim& s = tovi::sim();
  s.failing_allocation.store(n > 0 ? s.allocations.load() + static_cast<std::uint64_t>(n) : 0);
}

std::uint64_t allocation_count() { return tovi::sim().allocations.load(); }

void set_heap_size(std::size_t bytes) { tovi::sim().heap_size.store(bytes); }

std::size_t heap_used() { return tovi::sim().heap_used.load(); }

void track_heap_blocks(bool on) {
  tovi::BlockList& l = tovi::block_list();
  const std::lock_guard<std::mutex> hold(l.lock);
  l.blocks.clear();
  l.on.store(on);
}

std::vector<HeapBlock> heap_blocks() {
  tovi::BlockList& l = tovi::block_list();
  const std::lock_guard<std::mutex> hold(l.lock);
  std::vector<std::pair<std::uint64_t, HeapBlock>> order;
  order.reserve(l.blocks.size());
  for (const auto& [start, held] : l.blocks) order.push_back({held.second, HeapBlock{start, held.first}});
  std::sort(order.begin(), order.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<HeapBlock> out;
  out.reserve(order.size());
  for (const auto& [serial, block] : order) out.push_back(block);
  return out;
}

}  // namespace tovi_sim
