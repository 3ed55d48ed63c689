// images_ram_store.cpp - the RAM store: 16 slots, each a chain of zeroed
// 61440-byte blocks written and read at a position, as a backing store for
// a decoder's data that does not fit its memory limit.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/alloc.h"
#include "parts/images_internal.h"
#include "tovi.h"

namespace {

// Keeps byte streams in heap memory, one per slot, as a doubly linked chain that grows at its end
// as writes need room. A caller opens a slot, uses the returned index to write, seek and read,
// then closes it to free the chain. Writes and reads share one position, so data just written is
// read back only after a seek. Since a write leaves a block only when it is full, every block
// before the last is full, and seek relies on this.
struct RamBlock {
  RamBlock* previous;
  RamBlock* next;
  std::uint16_t count;  // bytes stored in this block
  std::uint8_t data[kRamStoreBlockBytes];
};

struct RamSlot {
  bool in_use;
  int blocks;
  RamBlock* first;
  RamBlock* current;
  std::int32_t position;  // in the current block, 0..kRamStoreBlockBytes
};

// Static storage starts zeroed, so every slot begins free.
RamSlot slots[kRamStoreSlots];

RamBlock* new_block(RamBlock* previous) {
  auto* b = static_cast<RamBlock*>(heap_malloc(sizeof(RamBlock)));
  if (b == nullptr) return nullptr;
  std::memset(b, 0, sizeof(RamBlock));
  b->previous = previous;
  if (previous != nullptr) previous->next = b;
  return b;
}

// Null covers both a bad index and a closed slot; callers test the range again to choose the error
// code.
RamSlot* open_slot(int slot) {
  if (slot < 0 || slot >= kRamStoreSlots || !slots[slot].in_use) return nullptr;
  return &slots[slot];
}

}  // namespace

int ram_store_open() {
  for (int i = 0; i < kRamStoreSlots; ++i) {
    if (slots[i].in_use) continue;
    // Allocated before the slot is marked used, so a failure leaves the slot free.
    RamBlock* b = new_block(nullptr);
    if (b == nullptr) return kRamStoreNoMemory;
    slots[i] = {true, 1, b, b, 0};
    return i;
  }
  return kRamStoreNoSlot;
}

std::int32_t ram_store_write(int slot, const void* bytes, std::int32_t n) {
  RamSlot* s = open_slot(slot);
  if (s == nullptr) return slot < 0 || slot >= kRamStoreSlots ? kRamStoreNoSlot : kRamStoreNotOpen;
  const auto* from = static_cast<const std::uint8_t*>(bytes);
  std::int32_t done = 0;
  while (done < n) {
    if (s->position == kRamStoreBlockBytes) {
      // A full block: on to the next, a new zeroed one at the end.
      if (s->current->next == nullptr) {
        // On failure, bytes copied by earlier passes stay stored and the position stays after
        // them.
        if (new_block(s->current) == nullptr) return kRamStoreNoMemory;
        ++s->blocks;
      }
      s->current = s->current->next;
      s->position = 0;
    }
    const std::int32_t part = std::min(n - done, kRamStoreBlockBytes - s->position);
    std::memcpy(s->current->data + s->position, from + done, static_cast<std::size_t>(part));
    s->position += part;
    done += part;
    // The maximum keeps the tail when older data is overwritten: 10 bytes written at the start of
    // a block holding 100 leave count at 100.
    s->current->count = static_cast<std::uint16_t>(std::max<std::int32_t>(s->current->count, s->position));
  }
  return n;
}

std::int32_t ram_store_read(int slot, void* buffer, std::int32_t n) {
  RamSlot* s = open_slot(slot);
  if (s == nullptr) return slot < 0 || slot >= kRamStoreSlots ? kRamStoreNoSlot : kRamStoreNotOpen;
  auto* to = static_cast<std::uint8_t*>(buffer);
  std::int32_t done = 0;
  while (done < n) {
    if (s->position >= s->current->count) {
      // Moves on only from a full block with a successor; otherwise the data has ended and the
      // read returns short, possibly 0.
      if (s->position < kRamStoreBlockBytes || s->current->next == nullptr) break;
      s->current = s->current->next;
      s->position = 0;
      continue;
    }
    const std::int32_t part = std::min(n - done, s->current->count - s->position);
    std::memcpy(to + done, s->current->data + s->position, static_cast<std::size_t>(part));
    s->position += part;
    done += part;
  }
  return done;
}

int ram_store_seek(int slot, std::int32_t offset) {
  RamSlot* s = open_slot(slot);
  if (s == nullptr) return slot < 0 || slot >= kRamStoreSlots ? kRamStoreNoSlot : kRamStoreNotOpen;
  if (offset < 0) return kRamStoreNoMemory;
  // Summed in 64 bits because a long chain can exceed the 32-bit offset range.
  std::int64_t stored = 0;
  RamBlock* last = s->first;
  for (RamBlock* b = s->first; b != nullptr; b = b->next) {
    stored += b->count;
    last = b;
  }
  if (offset > stored) return kRamStoreNoMemory;
  // With 61440-byte blocks, offset 61441 gives index 1 and position 1.
  const std::int32_t index = offset / kRamStoreBlockBytes;
  if (index >= s->blocks) {
    // Exactly the end of a full last block.
    s->current = last;
    // A later write then appends a block, while a read returns 0.
    s->position = kRamStoreBlockBytes;
    return 0;
  }
  RamBlock* b = s->first;
  for (std::int32_t i = 0; i < index; ++i) b = b->next;
  s->current = b;
  s->position = offset % kRamStoreBlockBytes;
  return 0;
}

int ram_store_close(int slot) {
  if (slot < 0 || slot >= kRamStoreSlots) return kRamStoreNoSlot;
  RamSlot& s = slots[slot];
  if (!s.in_use) return kRamStoreNotOpen;
  for (RamBlock* b = s.first; b != nullptr;) {
    // Fetched first, as b is gone after the free.
    RamBlock* next = b->next;
    f_free(b);
    b = next;
  }
  s = {};
  return 0;
}

void images_ram_store_reset() {
  for (int slot = 0; slot < kRamStoreSlots; ++slot) {
    if (slots[slot].in_use) ram_store_close(slot);
  }
}
