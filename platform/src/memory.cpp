// memory.cpp - the platform's heap: the C heap (thread-safe, one for all
// tasks) with injected allocation failures.
#include <cstdlib>
#include <cstring>

#include "sim.h"

namespace tovi {
namespace {

// Takes one allocation from the injected budget; false when it must fail.
bool allocation_allowed(Sim& s) {
  long left = s.allocations_left.load();
  for (;;) {
    if (left < 0) return true;
    if (left == 0) return false;
    if (s.allocations_left.compare_exchange_weak(left, left - 1)) return true;
  }
}

void* failed(Sim& s) {
  s.set_errno(tovi_sim::kErrNoMemory);
  return nullptr;
}

}  // namespace
}  // namespace tovi

using tovi::CallKind;
using tovi::Sim;

// A request for 0 bytes gets a block of its own, so null always means failure.

extern "C" void* f_malloc(size_t size) {
  Sim& s = tovi::sim();
  s.sync_point("f_malloc", CallKind::kPlain);
  if (!tovi::allocation_allowed(s)) return tovi::failed(s);
  void* p = std::malloc(size != 0 ? size : 1);
  return p != nullptr ? p : tovi::failed(s);
}

extern "C" void* f_calloc(size_t count, size_t size) {
  Sim& s = tovi::sim();
  s.sync_point("f_calloc", CallKind::kPlain);
  size_t total;
  if (__builtin_mul_overflow(count, size, &total)) return tovi::failed(s);
  if (!tovi::allocation_allowed(s)) return tovi::failed(s);
  void* p = std::calloc(total != 0 ? total : 1, 1);
  return p != nullptr ? p : tovi::failed(s);
}

// On a failure the block stays as it was.
extern "C" void* f_realloc(void* block, size_t size) {
  Sim& s = tovi::sim();
  s.sync_point("f_realloc", CallKind::kPlain);
  if (!tovi::allocation_allowed(s)) return tovi::failed(s);
  void* p = std::realloc(block, size != 0 ? size : 1);
  return p != nullptr ? p : tovi::failed(s);
}

extern "C" void f_free(void* block) {
  Sim& s = tovi::sim();
  s.sync_point("f_free", CallKind::kPlain);
  std::free(block);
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

}  // namespace tovi_sim
