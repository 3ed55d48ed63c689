// alloc.cpp - checked allocation, the nestable semaphore locks and the
// check for a pending fatal script error.
#include "base/alloc.h"

#include "base/console.h"
#include "base/script_status.h"
#include "tovi.h"

namespace {

[[noreturn]] void out_of_memory() { memory_fatal_screen(kFatalMemory, ""); }

// One hook serves every allocation; null makes released() false, so a failed first try is final.
MemoryReleaseHook release_hook = nullptr;

// True when the release hook freed something, so that a second try may
// succeed.
bool released() { return release_hook != nullptr && release_hook(); }

// A request of 0 bytes still takes a block, so that null always means a
// shortage.
void* malloc_or_stop(std::size_t size) {
  void* p = heap_malloc(size == 0 ? 1 : size);
  if (p == nullptr) out_of_memory();
  return p;
}

// Empty braces start each task index at count 0, meaning not held.
NestableSemLock sem253 = {kPropChangeSemaphore, {}};

bool valid_task_index(int task_index) { return task_index >= 0 && task_index < kScriptTaskIndexes; }

}  // namespace

void alloc_release_hook_set(MemoryReleaseHook hook) { release_hook = hook; }

void* heap_malloc(std::size_t size) {
  void* p = f_malloc(size);
  if (p == nullptr && released()) p = f_malloc(size);
  return p;
}

void* heap_calloc(std::size_t count, std::size_t size) {
  void* p = f_calloc(count, size);
  if (p == nullptr && released()) p = f_calloc(count, size);
  return p;
}

void* heap_realloc(void* block, std::size_t size) {
  void* p = f_realloc(block, size);
  // The retry passes the same block again, so it relies on the failed try having left block
  // allocated and on the hook not freeing it.
  if (p == nullptr && released()) p = f_realloc(block, size);
  return p;
}

void* checked_malloc(std::size_t size) { return malloc_or_stop(size); }

void* checked_malloc2(std::size_t size) { return malloc_or_stop(size); }

void* checked_calloc(std::size_t count, std::size_t size) {
  std::size_t total = 0;
  // Tested before the zero case because a wrapped product can look empty: 2^32 x 2^32 wraps to 0
  // and would otherwise get a 1-byte block.
  if (__builtin_mul_overflow(count, size, &total)) out_of_memory();
  void* p = total == 0 ? heap_calloc(1, 1) : heap_calloc(count, size);
  if (p == nullptr) out_of_memory();
  return p;
}

void* checked_realloc(void* block, std::size_t size) {
  // Size 0 is settled here because a null from heap_realloc is taken below as a shortage and stops
  // the runtime.
  if (size == 0) {
    if (block != nullptr) f_free(block);
    return nullptr;
  }
  if (block == nullptr) return heap_malloc(size);
  void* p = heap_realloc(block, size);
  if (p == nullptr) out_of_memory();
  return p;
}

void NestableSemLock::lock(int task_index) {
  if (!valid_task_index(task_index)) return;
  // Counts are per index, so another index still sees its own 0 and waits. Lock, lock, unlock,
  // unlock gives 1, 2, 1, 0 with one wait and one signal.
  if (counts[task_index] == 0) f_os_wait_sem(semaphore, 0);
  ++counts[task_index];
}

void NestableSemLock::unlock(int task_index) {
  // A count already at 0 must not signal, or the semaphore would be released without a matching
  // wait.
  if (!valid_task_index(task_index) || counts[task_index] <= 0) return;
  if (--counts[task_index] == 0) f_os_sign_sem(semaphore);
}

std::int16_t NestableSemLock::count(int task_index) const {
  return valid_task_index(task_index) ? counts[task_index] : 0;
}

void sem253_lock(int task_index) { sem253.lock(task_index); }

void sem253_unlock(int task_index) { sem253.unlock(task_index); }

std::int16_t sem253_count(int task_index) { return sem253.count(task_index); }

void script_error_check() {
  const ComParm* parm = drmTimerSetting.pComParm;
  if (parm == nullptr) return;
  // Both conditions must hold: a script number of -1 is passed over even when the fatal flag is
  // set.
  if (parm->script_number != -1 && parm->flags == kComParmMrubyFatal) {
    memory_fatal_screen(kFatalScript, mrubyExceptionMsg != nullptr ? mrubyExceptionMsg : "");
  }
}

void alloc_reset() {
  release_hook = nullptr;
  // Clears the counts without signalling the semaphore, so call this only while no task index
  // holds the lock.
  sem253 = {kPropChangeSemaphore, {}};
}
