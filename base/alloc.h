// alloc.h - checked allocation, the nestable lock of semaphore 253 and the
// check for a pending fatal script error.
//
// The runtime never tests an allocation result at its call sites: the checked
// allocators stop the runtime with the out-of-memory screen when the heap is
// exhausted. They may be called from any task (one heap serves all).
#ifndef QV_BASE_ALLOC_H
#define QV_BASE_ALLOC_H

#include <cstddef>
#include <cstdint>

#include "base/semaphores.h"
#include "tovi.h"

// Memory the runtime keeps only to go faster (decoded pictures) is given
// back when the heap runs short: an allocation that fails calls the release
// hook once and is tried again once before it fails. The hook frees what it
// can (it must not allocate) and gives true when it freed anything; null
// (the default) releases nothing.
using MemoryReleaseHook = bool (*)();
void alloc_release_hook_set(MemoryReleaseHook hook);
// f_malloc, f_calloc and f_realloc with that second try: null only when the
// heap has no room even after the release.
void* heap_malloc(std::size_t size);
void* heap_calloc(std::size_t count, std::size_t size);
void* heap_realloc(void* block, std::size_t size);

// A new block of size bytes; on shortage the out-of-memory screen (code 1),
// which does not return.
void* checked_malloc(std::size_t size);
// The same as checked_malloc (a second entry used by one caller).
void* checked_malloc2(std::size_t size);
// A zero-filled block of count x size bytes; a shortage, or a product that
// does not fit in 64 bits, ends on the out-of-memory screen.
void* checked_calloc(std::size_t count, std::size_t size);

// Frees each block given (a null one stays) and clears its pointer.
template <class... T>
void free_and_clear(T*&... blocks) {
  ((blocks != nullptr ? f_free(blocks) : void()), ...);
  ((blocks = nullptr), ...);
}

// size 0: frees block (when given) and returns null. With a block: a new
// block of size bytes holding the old contents up to the smaller size, the old
// block freed; a shortage ends on the out-of-memory screen. Without a block:
// the heap's answer as it is (null on shortage).
void* checked_realloc(void* block, std::size_t size);

// Script task indexes that own a nesting count of the locks.
constexpr int kScriptTaskIndexes = 3;

// A nestable lock of one semaphore with a nesting count per script task
// index: only the outermost take waits and only the outermost release
// signals; a release without a take and an index outside 0..2 do nothing.
struct NestableSemLock {
  int semaphore;
  std::int16_t counts[kScriptTaskIndexes];
  void lock(int task_index);
  void unlock(int task_index);
  // Nesting count of a task index (0 for an index outside 0..2).
  std::int16_t count(int task_index) const;
};

// Nestable lock of semaphore 253 (the property-change queue).
void sem253_lock(int task_index);
void sem253_unlock(int task_index);
// Nesting count of a task index (0 for an index outside 0..2).
std::int16_t sem253_count(int task_index);

// Stops the runtime (out-of-memory screen, code 3, with the mruby exception
// text) when the script status record holds a pending fatal mruby error.
void script_error_check();

// The release hook unset and no semaphore held.
void alloc_reset();

#endif
