// linklist.cpp - the shared list of keyed requests and its nestable lock.
#include "base/linklist.h"

#include "base/alloc.h"
#include "tovi.h"

// Keeps keyed payload pointers in doubly linked lists, in the order they were added, under a
// nestable lock per semaphore number. Adding and removing hold the list's lock for the whole
// change and release it on every return path, while linklist_get takes none itself. Nodes belong
// to the list; payloads are never freed here.
LinkListRec LinkList = {};

std::int16_t linklist_sem_count[kLinkListSemaphores] = {};

namespace {

// Only the low byte counts: 256 becomes 0, which lock and unlock treat as no semaphore.
std::uint8_t sem_index(int sem) { return static_cast<std::uint8_t>(sem & 0xFF); }

}  // namespace

void linklist_init(LinkListRec* list, std::uint32_t capacity, int sem) {
  *list = LinkListRec{};
  list->sem = sem_index(sem);
  list->capacity = capacity;
  linklist_sem_count[list->sem] = 0;
}

int linklist_lock(int sem) {
  const std::uint8_t n = sem_index(sem);
  if (n == 0) return sem;
  // Only the outermost lock waits: two nested locks and their two unlocks wait once and signal
  // once.
  if (linklist_sem_count[n] == 0) f_os_wait_sem(n, 0);
  ++linklist_sem_count[n];
  return sem;
}

void linklist_unlock(int sem) {
  const std::uint8_t n = sem_index(sem);
  if (n == 0 || linklist_sem_count[n] <= 0) return;
  if (--linklist_sem_count[n] == 0) f_os_sign_sem(n);
}

int linklist_add(LinkListRec* list, std::int16_t key, void* payload) {
  const int sem = linklist_lock(list->sem);
  // In 64 bits, so that a count at the top of its range cannot wrap.
  if (std::uint64_t{list->count} + 1 > list->capacity) {
    linklist_unlock(sem);
    return kLinkListFull;
  }
  auto* node = static_cast<LinkNode*>(heap_calloc(1, sizeof(LinkNode)));
  if (node == nullptr) {
    linklist_unlock(sem);
    return kLinkListNoMemory;
  }
  // The links not set below must already be null, which the list walks rely on to find the ends.
  node->key = key;
  node->payload = payload;
  if (list->first != nullptr) {
    list->last->next = node;
    node->prev = list->last;
  } else {
    list->first = node;
  }
  list->last = node;
  ++list->count;
  linklist_unlock(sem);
  return kLinkListOk;
}

// Unlinks the first node with this key; later duplicates stay. Key 0 is no wildcard here, unlike
// in linklist_get.
int linklist_remove(LinkListRec* list, std::int16_t key) {
  const int sem = linklist_lock(list->sem);
  LinkNode* node = list->first;
  while (node != nullptr && node->key != key) node = node->next;
  if (node == nullptr) {
    linklist_unlock(sem);
    return kLinkListNotFound;
  }
  (node->prev != nullptr ? node->prev->next : list->first) = node->next;
  (node->next != nullptr ? node->next->prev : list->last) = node->prev;
  --list->count;
  f_free(node);
  linklist_unlock(sem);
  return kLinkListOk;
}

void* linklist_get(const LinkListRec* list, std::int16_t key, int n) {
  if (n < 0) return nullptr;
  for (const LinkNode* node = list->first; node != nullptr; node = node->next) {
    if (key != 0 && node->key != key) continue;
    // n counts down over matches only: with keys 5, 7, 5, key 5 and n 1 give the third payload,
    // key 0 and n 1 the second.
    if (n-- == 0) return node->payload;
  }
  return nullptr;
}

void linklist_reset() {
  for (LinkNode* n = LinkList.first; n != nullptr;) {
    // The link is read before the node that holds it is freed.
    LinkNode* next = n->next;
    f_free(n);
    n = next;
  }
  LinkList = {};
  for (std::int16_t& c : linklist_sem_count) c = 0;
}
