// linklist.h - the shared list of keyed requests and its nestable lock.
//
// One exported list, `LinkList`, lies at a fixed place so that the tasks
// outside the runtime find it: power-on sets it up (capacity 5, semaphore
// 128), the history export appends request nodes, the screen loop looks
// finished requests up and removes them. Changes run under the list's
// semaphore; a nesting counter per semaphore number lets code that already
// holds the semaphore enter again without waiting, and only the outermost
// exit signals. The counters are shared by all tasks (the runtime's only
// list is changed by task 1 alone); the semaphore itself is made outside the
// runtime.
#ifndef QV_BASE_LINKLIST_H
#define QV_BASE_LINKLIST_H

#include <cstddef>
#include <cstdint>

#include "base/export.h"

// One request: allocated zeroed with the platform's calloc, owned by its
// list. The payload belongs to the caller.
struct LinkNode {
  std::int16_t key;
  void* payload;
  LinkNode* prev;
  LinkNode* next;
};

// The list head. The node addresses are native pointers (the record is read
// by the runtime and the host's stand-ins only); the leading fields keep
// their places.
struct LinkListRec {
  std::uint8_t sem;  // semaphore number, 0 = no locking
  std::uint8_t unused[3];
  std::uint32_t capacity;  // the largest number of nodes
  std::uint32_t count;     // nodes now in the list
  LinkNode* first;         // null when empty
  LinkNode* last;          // null when empty
};
static_assert(offsetof(LinkListRec, sem) == 0);
static_assert(offsetof(LinkListRec, capacity) == 4);
static_assert(offsetof(LinkListRec, count) == 8);
static_assert(offsetof(LinkListRec, first) >= 12 &&
              offsetof(LinkListRec, last) > offsetof(LinkListRec, first));

// The system's one list.
extern "C" QV_EXPORT LinkListRec LinkList;

// Results of the list operations.
enum LinkListResult : int {
  kLinkListOk = 0,
  kLinkListFull = 2,
  kLinkListNotFound = 3,
  kLinkListNoMemory = 4,
};

constexpr int kLinkListSemaphores = 256;
// How many times each semaphore number is held by the code now running.
extern std::int16_t linklist_sem_count[kLinkListSemaphores];

// Empty list with that capacity and the low byte of sem as its semaphore;
// that number's nesting counter is set to 0. Existing nodes are not freed.
void linklist_init(LinkListRec* list, std::uint32_t capacity, int sem);
// Appends a node under the list's lock: 0, 2 full (count + 1 would exceed
// the capacity; nothing changes), 4 no memory for the node.
int linklist_add(LinkListRec* list, std::int16_t key, void* payload);
// Unlinks and frees the first node with key (the payload is not freed) under
// the list's lock: 0, or 3 when no node has it.
int linklist_remove(LinkListRec* list, std::int16_t key);
// Payload of the n-th node (from 0) whose key equals key, key 0 matching
// every node; null when there is none. Takes no lock.
void* linklist_get(const LinkListRec* list, std::int16_t key, int n);

// Takes semaphore sem (its low byte; 0: nothing) unless the code running
// already holds it, and raises its nesting counter. Waits without limit.
// Gives sem.
int linklist_lock(int sem);
// Lowers the nesting counter of sem (0: nothing) and signals the semaphore
// when it reaches 0. With the counter at 0 nothing happens, so an unmatched
// release never lets a second holder in.
void linklist_unlock(int sem);

// An empty list (its nodes freed, their payloads are their owners') and no lock held.
void linklist_reset();

#endif
