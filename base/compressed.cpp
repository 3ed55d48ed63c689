// compressed.cpp - compressed members and compressed bitmaps of the screen-data container.
#include "base/compressed_internal.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "base/alloc.h"
#include "base/byte_order.h"
#include "base/helpers.h"
#include "tovi.h"

std::uint8_t* g_pDecompData[kArchiveChannels] = {};
std::int32_t zip_slot_capacity[kArchiveChannels] = {kZipSlot0Capacity, kZipSlotCapacity,
                                                    kZipSlotCapacity};

void compressed_reset() {
  for (int i = 0; i < kArchiveChannels; ++i) {
    if (g_pDecompData[i] != nullptr) f_free(g_pDecompData[i]);
    g_pDecompData[i] = nullptr;
  }
  zip_slot_capacity[0] = kZipSlot0Capacity;
  zip_slot_capacity[1] = kZipSlotCapacity;
  zip_slot_capacity[2] = kZipSlotCapacity;
}

namespace {

// Deflate makes at most 1032 bytes of one compressed byte: an announced size
// beyond that cannot come out of the stream and is refused before anything
// is allocated for it.
constexpr std::uint64_t kZipMaxRatio = 1032;

// Buffer sizes an "Obid" list is rounded up to while it stays below the
// first slot's capacity.
constexpr std::int32_t kObidSizes[] = {0x2000, 0x4000, 0x8000, 0x10000};

// Bytes before the pixels of an image block: i16 width, i16 height.
constexpr std::size_t kImageHeader = 4;

constexpr char kErrorFormat[] = "ZIP exception in file = %s, function = %s, code = %d\n";
constexpr char kFnInflateInit[] = "inflateInit";
constexpr char kFnInflate[] = "inflate";

// Cause texts by function and code. The first three rows are the hooks' own
// steps, reported by code alone.
struct ZipCause {
  const char* function;
  int code;
  const char* text;
};
constexpr ZipCause kZipCauses[] = {
    {"malloc", kZipNoMemory, "There was not enough memory."},
    {"FromOpen", kZipOpenFailed, "QV drive cannot open the file."},
    {"aux_from_read", kZipReadFailed, "QV drive cannot read the file."},
    {kFnInflateInit, Z_MEM_ERROR, "There was not enough memory."},
    {kFnInflateInit, Z_VERSION_ERROR, "ZIP version was incompatible with the assumed one."},
    {kFnInflate, Z_NEED_DICT, "A preset dictionary was needed at this point."},
    {kFnInflate, Z_DATA_ERROR, "The input data was not the ZIP format."},
    {kFnInflate, Z_STREAM_ERROR, "The data structure was inconsistent."},
    {kFnInflate, Z_MEM_ERROR, "There was not enough memory."},
    {kFnInflate, Z_BUF_ERROR, "There was not enough room in the memory."},
};
constexpr int kZipOwnCauses = 3;

// Fills the error and cause texts. function null: one of the hooks' own
// steps, named by its code ("Unknown" for a code of none).
void zip_report(const char* name, const char* function, int code, char* error_text,
                char* cause_text) {
  const char* cause = "";
  if (function == nullptr) {
    function = "Unknown";
    for (int i = 0; i < kZipOwnCauses; ++i) {
      if (kZipCauses[i].code == code) {
        function = kZipCauses[i].function;
        cause = kZipCauses[i].text;
      }
    }
  } else {
    for (int i = kZipOwnCauses; i < static_cast<int>(std::size(kZipCauses)); ++i) {
      if (std::strcmp(kZipCauses[i].function, function) == 0 && kZipCauses[i].code == code) {
        cause = kZipCauses[i].text;
      }
    }
  }
  std::snprintf(error_text, kZipTextSize, kErrorFormat, name != nullptr ? name : "", function,
                code);
  std::snprintf(cause_text, kZipTextSize, "%s", cause);
}

// ---- names --------------------------------------------------------------------------

// The text from the first '.' of name; empty for a name without one.
const char* zip_ext(const char* name) {
  const char* dot = std::strchr(name, '.');
  return dot != nullptr ? dot : "";
}

// Members that are never compressed.
bool zip_passes_through(const char* name, const std::uint8_t* data, std::int32_t size) {
  static constexpr const char* kPlainNames[] = {"edition.dat", "qvintenv.dat", "qvscript.dat",
                                                "userparm.dat"};
  const char* ext = zip_ext(name);
  if (text_equal_nocase(ext, ".jpg") || text_equal_nocase(ext, ".bmp")) return true;
  for (const char* plain : kPlainNames) {
    if (text_equal_nocase(name, plain)) return true;
  }
  // A function list written as text ("0000 ...") was stored plain.
  return text_equal_nocase(name, "funclist.dat") && size > 4 && std::memcmp(data, "0000", 4) == 0;
}

// Members that may carry a size header.
enum class ZipHeaderKind { kNone, kText, kObidList };

ZipHeaderKind zip_header_kind(const char* name) {
  const char* ext = zip_ext(name);
  if (text_equal_nocase(ext, ".txt")) return ZipHeaderKind::kText;
  if (text_equal_nocase(name, "Obid", 4) && text_equal_nocase(ext, ".lst")) {
    return ZipHeaderKind::kObidList;
  }
  return ZipHeaderKind::kNone;
}

// The announced size of a size header: a member longer than the header whose
// first word is 0.
bool zip_size_header(const std::uint8_t* data, std::int32_t size, std::uint32_t* announced) {
  if (size <= kZipSizeHeader || le_u32(data) != 0) return false;
  *announced = le_u32(data + 4);
  return true;
}

// True when n compressed bytes can inflate to announced bytes and the size
// fits below limit.
bool zip_size_possible(std::uint64_t announced, std::uint64_t n, std::uint64_t limit) {
  return announced <= limit && announced <= n * kZipMaxRatio;
}

// ---- slots and inflation ---------------------------------------------------------------

voidpf zip_alloc(voidpf /*opaque*/, uInt items, uInt size) {
  return checked_malloc(std::size_t{items} * size);
}

void zip_free(voidpf /*opaque*/, voidpf block) { f_free(block); }

// The rounded buffer size of an "Obid" list of s bytes on a slot of the
// given capacity.
std::int32_t zip_obid_size(std::int32_t s, std::int32_t capacity) {
  if (std::max(s, capacity) >= kZipSlot0Capacity) return s;
  for (std::int32_t size : kObidSizes) {
    if (s <= size) return size;
  }
  return kZipSlot0Capacity;
}

// Makes room for s bytes in a slot: a buffer too small is dropped, and the
// capacity grows to s.
void zip_slot_reserve(int slot, std::int32_t s) {
  if (g_pDecompData[slot] != nullptr && s > zip_slot_capacity[slot]) {
    f_free(g_pDecompData[slot]);
    g_pDecompData[slot] = nullptr;
  }
  zip_slot_capacity[slot] = std::max(zip_slot_capacity[slot], s);
}

// The result of one inflation: 0 (Z_OK) done, else the zlib code and the
// function that gave it.
struct ZipResult {
  int code = Z_OK;
  const char* function = nullptr;
  std::uint32_t made = 0;  // bytes written
};

// Inflates the zlib stream of n bytes at in into room bytes at out. Anything
// but the end of the stream within room is a failure.
ZipResult zip_inflate(const std::uint8_t* in, std::uint32_t n, std::uint8_t* out,
                      std::uint32_t room) {
  ZipResult r;
  z_stream stream = {};
  stream.zalloc = zip_alloc;
  stream.zfree = zip_free;
  stream.next_in = const_cast<Bytef*>(in);
  stream.avail_in = n;
  stream.next_out = out;
  stream.avail_out = room;
  int rc = inflateInit(&stream);
  if (rc != Z_OK) {
    r.code = rc;
    r.function = kFnInflateInit;
    return r;
  }
  do {
    rc = inflate(&stream, Z_NO_FLUSH);
  } while (rc == Z_OK);
  r.made = room - stream.avail_out;
  inflateEnd(&stream);
  if (rc != Z_STREAM_END) {
    r.code = rc;
    r.function = kFnInflate;
  }
  return r;
}

// ---- bitmaps ----------------------------------------------------------------------------

// Pixel bytes of a w x h image block: rows of even length.
std::uint64_t zip_pixel_area(std::int16_t w, std::int16_t h) {
  return (static_cast<std::uint64_t>(w) + 1) / 2 * 2 * static_cast<std::uint64_t>(h);
}

// Swaps each byte pair of n bytes (n even), giving the _putimage layout.
void zip_swap_pairs(std::uint8_t* p, std::uint64_t n) {
  for (std::uint64_t i = 0; i + 1 < n; i += 2) std::swap(p[i], p[i + 1]);
}

std::uint8_t* zip_bitmap_fail(const char* name, const char* function, int code, char* error_text,
                              char* cause_text) {
  zip_report(name, function, code, error_text, cause_text);
  archive_close(0);
  return nullptr;
}

// Opens the bitmap member on channel 0 and reads its header: 0, or the
// failure code of the step that failed.
int zip_bitmap_head(const char* name, std::uint8_t (&head)[kZipBitmapHeader]) {
  if (archive_open_member("", name, 0) != kArchiveOk) return kZipOpenFailed;
  if (archive_read(head, kZipBitmapHeader, 0) != kZipBitmapHeader) return kZipReadFailed;
  return 0;
}

}  // namespace

const std::uint8_t* zip_inflate_entry(const char* name, const std::uint8_t* data,
                                      std::int32_t* size, char* error_text, char* cause_text,
                                      int channel) {
  if (zip_passes_through(name, data, *size)) return data;
  if (channel < 0 || channel >= kArchiveChannels) {
    zip_report(name, nullptr, kZipNoMemory, error_text, cause_text);
    return nullptr;
  }
  const int slot = channel;
  const std::uint8_t* in = data;
  std::int32_t n = *size;

  // A size header sets the room: the buffer grows to the announced size, and
  // the stream may fill no more than that.
  std::uint32_t announced = 0;
  const ZipHeaderKind header_kind = zip_header_kind(name);
  const bool has_header =
      header_kind != ZipHeaderKind::kNone && zip_size_header(data, n, &announced);
  if (has_header) {
    in += kZipSizeHeader;
    n -= kZipSizeHeader;
    if (!zip_size_possible(announced, static_cast<std::uint64_t>(n), INT32_MAX)) {
      zip_report(name, kFnInflate, Z_DATA_ERROR, error_text, cause_text);
      return nullptr;
    }
    auto s = static_cast<std::int32_t>(announced);
    if (header_kind == ZipHeaderKind::kObidList) s = zip_obid_size(s, zip_slot_capacity[slot]);
    zip_slot_reserve(slot, s);
  }

  const std::int32_t capacity = zip_slot_capacity[slot];
  if (g_pDecompData[slot] == nullptr) {
    g_pDecompData[slot] =
        static_cast<std::uint8_t*>(checked_malloc(static_cast<std::size_t>(capacity)));
  }
  if (n > capacity) {
    zip_report(name, nullptr, kZipNoMemory, error_text, cause_text);
    return nullptr;
  }

  const std::uint32_t room = has_header ? std::min(announced, static_cast<std::uint32_t>(capacity))
                                        : static_cast<std::uint32_t>(capacity);
  const ZipResult r = zip_inflate(in, static_cast<std::uint32_t>(n), g_pDecompData[slot], room);
  if (r.code != Z_OK) {
    zip_report(name, r.function, r.code, error_text, cause_text);
    return nullptr;
  }
  *size = static_cast<std::int32_t>(r.made);
  return g_pDecompData[slot];
}

bool zip_bitmap_size(const char* name, std::int16_t* width, std::int16_t* height) {
  std::uint8_t head[kZipBitmapHeader];
  if (zip_bitmap_head(name, head) != 0) return false;
  *width = le_i16(head + 4);
  *height = le_i16(head + 6);
  return true;
}

std::uint8_t* zip_load_bitmap(const char* name, std::int16_t* width, std::int16_t* height,
                              char* error_text, char* cause_text) {
  std::uint8_t head[kZipBitmapHeader];
  if (const int code = zip_bitmap_head(name, head); code != 0) {
    return zip_bitmap_fail(name, nullptr, code, error_text, cause_text);
  }
  const std::uint32_t s = le_u32(head);
  const std::int16_t w = le_i16(head + 4);
  const std::int16_t h = le_i16(head + 6);
  *width = w;
  *height = h;

  // The pixel rows must fit in the announced size, and the stream must be
  // able to give it.
  const std::int32_t n = archive_member_size(0) - kZipBitmapHeader;
  if (w < 0 || h < 0 || zip_pixel_area(w, h) > s) {
    return zip_bitmap_fail(name, kFnInflate, Z_BUF_ERROR, error_text, cause_text);
  }
  if (!zip_size_possible(s, static_cast<std::uint64_t>(n), INT32_MAX - kZipImageExtra)) {
    return zip_bitmap_fail(name, kFnInflate, Z_DATA_ERROR, error_text, cause_text);
  }

  // The block holds the pixel rows and the spare bytes, whatever larger size
  // the header announces: the stream may fill at most that much of it.
  const std::uint64_t area = zip_pixel_area(w, h);
  const std::size_t block_size = static_cast<std::size_t>(area) + kZipImageExtra;
  const auto room = static_cast<std::uint32_t>(std::min<std::uint64_t>(s, block_size - kImageHeader));
  auto* image = static_cast<std::uint8_t*>(checked_malloc(block_size));
  le_put_u16(image, static_cast<std::uint16_t>(w));
  le_put_u16(image + 2, static_cast<std::uint16_t>(h));
  std::uint8_t* pixels = image + kImageHeader;
  const ZipResult r = zip_inflate(archive_cur_ptr(0), static_cast<std::uint32_t>(n), pixels, room);
  if (r.code != Z_OK) {
    f_free(image);
    return zip_bitmap_fail(name, r.function, r.code, error_text, cause_text);
  }
  std::memset(pixels + r.made, 0, block_size - kImageHeader - r.made);
  zip_swap_pairs(pixels, area);
  return image;
}
