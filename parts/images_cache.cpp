// images_cache.cpp - decoded JPEG members kept for the next draw: each
// entry is the image block a decode put on the screen, with a copy of the
// member bytes it came from behind it in the same heap block. A member is
// known by its bytes alone, so a changed container or member misses; a
// changed screen palette drops every entry, as the pixels map onto it. The
// entries are given back to a heap that runs short (images_cache_release).
#include <cstdint>
#include <cstring>

#include "base/alloc.h"
#include "base/colors.h"
#include "parts/images_internal.h"
#include "tovi.h"

namespace {

struct KeptPicture {
  std::uint8_t* block;  // null when the entry is free; the member copy follows the image
  std::size_t block_bytes;
  std::int32_t source_size;
  int width;
  int height;
  std::uint64_t used;  // the draw count at its last use
};

KeptPicture kept[kImagesCacheEntries];
std::uint32_t kept_palette[256];  // the palette of every kept entry
std::size_t kept_bytes = 0;
std::uint64_t draws = 0;
const std::uint8_t* in_use = nullptr;

void drop(KeptPicture& e) {
  kept_bytes -= e.block_bytes + static_cast<std::size_t>(e.source_size);
  f_free(e.block);
  e = KeptPicture{};
}

bool palette_unchanged() {
  return std::memcmp(kept_palette, screen_palette, sizeof kept_palette) == 0;
}

}  // namespace

const std::uint8_t* images_cache_find(const std::uint8_t* data, std::int32_t size, int* width,
                                      int* height) {
  if (kept_bytes == 0) return nullptr;
  if (!palette_unchanged()) {
    images_cache_clear();
    return nullptr;
  }
  for (KeptPicture& e : kept) {
    if (e.block == nullptr || e.source_size != size ||
        std::memcmp(e.block + e.block_bytes, data, static_cast<std::size_t>(size)) != 0) {
      continue;
    }
    e.used = ++draws;
    *width = e.width;
    *height = e.height;
    return e.block;
  }
  return nullptr;
}

std::size_t images_cache_room(std::size_t block_bytes, std::int32_t size) {
  if (size <= 0) return 0;
  const std::size_t total = block_bytes + static_cast<std::size_t>(size);
  return total <= kImagesCacheBytes ? static_cast<std::size_t>(size) : 0;
}

void images_cache_keep(std::uint8_t* block, std::size_t block_bytes, const std::uint8_t* data,
                       std::int32_t size, int width, int height) {
  if (kept_bytes != 0 && !palette_unchanged()) images_cache_clear();
  const std::size_t total = block_bytes + static_cast<std::size_t>(size);
  // Room by dropping the least recently drawn entries.
  for (;;) {
    KeptPicture* oldest = nullptr;
    bool slot_free = false;
    for (KeptPicture& e : kept) {
      if (e.block == nullptr) {
        slot_free = true;
      } else if (oldest == nullptr || e.used < oldest->used) {
        oldest = &e;
      }
    }
    if (slot_free && kept_bytes + total <= kImagesCacheBytes) break;
    if (oldest == nullptr) {  // larger than the cache: images_cache_room gave no room
      f_free(block);
      return;
    }
    drop(*oldest);
  }
  for (KeptPicture& e : kept) {
    if (e.block != nullptr) continue;
    std::memcpy(block + block_bytes, data, static_cast<std::size_t>(size));
    e = KeptPicture{block, block_bytes, size, width, height, ++draws};
    kept_bytes += total;
    alloc_release_hook_set(images_cache_release);
    std::memcpy(kept_palette, screen_palette, sizeof kept_palette);
    return;
  }
}

void images_cache_clear() {
  for (KeptPicture& e : kept) {
    if (e.block != nullptr) drop(e);
  }
  kept_bytes = 0;
}

void images_cache_in_use(const std::uint8_t* block) { in_use = block; }

bool images_cache_release() {
  bool freed = false;
  for (KeptPicture& e : kept) {
    if (e.block == nullptr || e.block == in_use) continue;
    drop(e);
    freed = true;
  }
  return freed;
}

void images_cache_reset() {
  images_cache_clear();
  std::memset(kept_palette, 0, sizeof kept_palette);
  draws = 0;
  in_use = nullptr;
}
