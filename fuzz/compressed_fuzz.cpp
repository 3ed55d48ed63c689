// compressed_fuzz.cpp - fuzz target of the inflater: the input is a whole
// container whose members are taken as compressed. Every member goes through
// the member hook on the channel of its directory position, each ".BMP"
// member also through the bitmap hook, and what they hand out must lie in
// the room they promise.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/archive.h"
#include "base/compressed_internal.h"
#include "fuzz_support.h"
#include "support/runtime_reset.h"
#include "tovi.h"

namespace {

using qvfuzz::check;

bool texts_ended(const char* error_text, const char* cause_text) {
  return std::memchr(error_text, '\0', kZipTextSize) != nullptr &&
         std::memchr(cause_text, '\0', kZipTextSize) != nullptr;
}

// The member hook on one member's bytes: the member itself, or the slot's
// buffer with no more than its capacity in it.
void inflate_member(const char* name, const std::uint8_t* data, std::int32_t size, int channel) {
  char error_text[kZipTextSize];
  char cause_text[kZipTextSize];
  std::memset(error_text, 'x', sizeof error_text);
  std::memset(cause_text, 'x', sizeof cause_text);
  std::int32_t out_size = size;
  const std::uint8_t* out =
      zip_inflate_entry(name, data, &out_size, error_text, cause_text, channel);
  if (out == nullptr) {
    check(texts_ended(error_text, cause_text), "a failure fills both texts");
  } else if (out == data) {
    check(out_size == size, "a member passed through keeps its size");
  } else {
    check(out == g_pDecompData[channel], "inflated data lies in the channel's buffer");
    check(out_size >= 0 && out_size <= zip_slot_capacity[channel],
          "inflated data fits the channel's buffer");
  }
}

// The bitmap hook on a member: a block of the announced size whose rows fit.
void load_bitmap(const char* name) {
  if (archive_open_member(ZelDatFile, "", 0) != kArchiveOk) return;
  char error_text[kZipTextSize];
  char cause_text[kZipTextSize];
  std::int16_t w = -1;
  std::int16_t h = -1;
  std::uint8_t* image = zip_load_bitmap(name, &w, &h, error_text, cause_text);
  if (image == nullptr) {
    check(texts_ended(error_text, cause_text), "a failure fills both texts");
    check(ArchiveChannel[0].container_open == 0, "a failure closes channel 0");
    return;
  }
  std::int16_t bw;
  std::int16_t bh;
  std::memcpy(&bw, image, sizeof bw);
  std::memcpy(&bh, image + 2, sizeof bh);
  check(bw == w && bh == h && w >= 0 && h >= 0, "the block starts with the size handed out");
  // The whole pixel area is readable (the sanitizer checks the block's end).
  const std::size_t area = (static_cast<std::size_t>(w) + 1) / 2 * 2 * static_cast<std::size_t>(h);
  unsigned sum = 0;
  for (std::size_t i = 0; i < area; ++i) sum += image[4 + i];
  (void)sum;
  f_free(image);
  archive_close(0);
}

void inflate_every_member() {
  if (archive_open_member(ZelDatFile, "", 0) != kArchiveOk) return;
  const ArchiveChannelRow row = ArchiveChannel[0];
  for (int i = 0; i < row.entry_count; ++i) {
    const ArchiveDirEntry e = archive_dir_entry(row, i);
    char name[sizeof e.name + 1];
    std::memcpy(name, e.name, sizeof e.name);
    name[sizeof e.name] = '\0';
    if (std::uint64_t{e.offset} + e.size > row.container_size || e.size > INT32_MAX) continue;
    inflate_member(name, row.container_data + e.offset, static_cast<std::int32_t>(e.size),
                   i % kArchiveChannels);
    const char* dot = std::strchr(name, '.');
    if (dot != nullptr && std::strcmp(dot, ".BMP") == 0) load_bitmap(name);
  }
  archive_close(0);
}

}  // namespace

// The output buffers start empty and at their first capacities for each
// input, so that no input depends on the one before.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::fresh_controller();
  qvfuzz::install_container(data, size);
  compressed_reset();
  pfnZCmpFunc = zip_inflate_entry;
  qvfuzz::run_to_stop(inflate_every_member);
  archive_reset();
  compressed_reset();
  return 0;
}
