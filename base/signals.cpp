// signals.cpp - signal references and PMC access.
#include "base/signals.h"

#include <cstring>

#include "base/alloc.h"
#include "base/call_layer.h"
#include "base/helpers.h"
#include "base/numbers.h"
#include "tovi.h"

// Reads signals from runtime memory or the PMC, changes single PMC bits and mirrors PMC ranges
// into an image. Signal references go through read_item, which picks a bounds-checked memory copy
// or a PMC transfer by the kind in the flags. Settings descriptors pass configured first and then
// the keep wrappers, which leave their result in pmc_last_result. Reference reads, the area query,
// the touch signal and the image refresh call the platform directly and leave that result alone.
const char PMC_address_table[] = "GFYXARTKCDMNEZ";

std::int32_t pmc_last_result = 0;

PmcSignalDesc MDITouchSignal = {kPmcSignalNone, 0, 0};
std::int32_t MDITouchtime = 0;

namespace {

// A descriptor names count bytes of the PMC; one whose bytes would leave the
// PMC's addresses counts as not configured.
// A type code past the block's 16-bit field names no area: not configured.
bool configured(const PmcSignalDesc* desc, int count = 1) {
  // At address 65535 a bit descriptor passes with count 1, while a word, which also needs byte
  // 65536, counts as not configured.
  return desc->type != kPmcSignalNone && fits<std::int16_t>(desc->type) &&
         pmc_bytes_fit(desc->address, count);
}

// Bytes of a kind-1 location, or null when it does not hold n bytes.
const std::uint8_t* memory_bytes(const SignalLocation* loc, std::uint32_t n) {
  // A location with 3 bytes left serves a byte or a word but not a long.
  if (loc == nullptr || loc->tag != SignalLocation::Tag::kMemory || loc->mem == nullptr ||
      loc->mem_size < n) {
    return nullptr;
  }
  return loc->mem;
}

// The PmcAddr of a kind-2 location; false when the location holds none.
bool pmc_location(const SignalLocation* loc, PmcAddr* out) {
  if (loc == nullptr || loc->tag != SignalLocation::Tag::kPmc) return false;
  *out = loc->pmc;
  return true;
}

// Reads n bytes (1, 2 or 4: data type byte, word or long) of the PMC at a
// packed address into out, little-endian as the PMC stores them.
bool pmc_read_item(PmcAddr a, int data_type, int n, void* out) {
  PmcBlock<4> blk{};
  const int first = pmc_addr_byte(a);
  // The last address is inclusive: a word at byte 100 reads 100 to 101. The length counts the
  // block header as well as the n data bytes.
  if (call_pmc_rdpmcrng(pmc_addr_type(a), data_type, first, first + n - 1, kPmcBlockHeaderSize + n,
                        &blk) != 0) {
    return false;
  }
  std::memcpy(out, blk.data, static_cast<std::size_t>(n));
  return true;
}

// Reads an n-byte item of either kind; false for other kinds or on an error.
bool read_item(std::uint8_t flags, const SignalLocation* loc, int data_type, int n, void* out) {
  switch (signal_kind(flags)) {
    case kSignalMemory: {
      const std::uint8_t* p = memory_bytes(loc, static_cast<std::uint32_t>(n));
      if (p == nullptr) return false;
      // Copied bytewise because signal_location_offset can move a location to an address not
      // aligned for a word or long.
      std::memcpy(out, p, static_cast<std::size_t>(n));
      return true;
    }
    case kSignalPmc: {
      PmcAddr a;
      return pmc_location(loc, &a) && pmc_read_item(a, data_type, n, out);
    }
    default:
      return false;
  }
}

bool same_location(int kind, const SignalLocation* a, const SignalLocation* b) {
  // Two null locations count as the same; a null and a real one differ.
  if (a == nullptr || b == nullptr) return a == b;
  if (a->tag != b->tag) return false;
  // Memory locations compare by start address only, so a different mem_size does not make them
  // differ.
  return kind == kSignalMemory ? a->mem == b->mem : a->pmc == b->pmc;
}

enum class BitOp { kSet, kClear, kTest };

int pmc_bit_op(const PmcSignalDesc* desc, BitOp op) {
  if (!configured(desc)) {
    // Clears the result of an earlier transfer, so that its error is not taken for this
    // operation's.
    pmc_last_result = 0;
    return op == BitOp::kTest ? 0 : 1;
  }
  PmcBlock<1> blk{};
  pmc_read_keep(desc->type, kPmcDataByte, desc->address, desc->address, kPmcBlockByteLength, &blk);
  // Stop here on a failed read: writing the block back would overwrite the other seven bits with
  // data that never came from the PMC.
  if (pmc_last_result != 0) return 0;
  // Bit 3 gives mask 0x08: setting it turns 0x41 into 0x49, clearing it turns 0x49 back into 0x41.
  // A bit outside 0..7 gives mask 0, so a test returns 0 and a set or clear writes the byte
  // unchanged.
  const std::uint8_t mask = signal_bit_mask(desc->bit);
  switch (op) {
    case BitOp::kTest:
      return (blk.data[0] & mask) != 0 ? 1 : 0;
    case BitOp::kSet:
      blk.data[0] = static_cast<std::uint8_t>(blk.data[0] | mask);
      break;
    case BitOp::kClear:
      blk.data[0] = static_cast<std::uint8_t>(blk.data[0] & ~mask);
      break;
  }
  // The header is not filled in here: the write relies on the block as the read above left it.
  pmc_write_keep(kPmcBlockByteLength, &blk);
  return pmc_last_result == 0 ? 1 : 0;
}

}  // namespace

// ---- signal references -------------------------------------------------------

bool signal_location_offset(const SignalLocation& location, int offset, SignalLocation* out) {
  if (offset < 0) return false;
  switch (location.tag) {
    case SignalLocation::Tag::kMemory:
      // An offset equal to mem_size is refused too, so a result has at least one readable byte.
      // Offset 4 into 10 bytes leaves 6.
      if (location.mem == nullptr || static_cast<std::uint32_t>(offset) >= location.mem_size) {
        return false;
      }
      *out = SignalLocation::memory(location.mem + offset,
                                    location.mem_size - static_cast<std::uint32_t>(offset));
      return true;
    case SignalLocation::Tag::kPmc: {
      // Added in 64 bits so that a large offset cannot overflow before the range check.
      const std::int64_t address = std::int64_t{pmc_addr_byte(location.pmc)} + offset;
      if (!pmc_bytes_fit(address, 1)) return false;
      *out = SignalLocation::pmc_at(
          pmc_addr_pack(pmc_addr_type(location.pmc), static_cast<int>(address)));
      return true;
    }
    default:
      return false;
  }
}

int signal_kind(std::uint8_t flags) { return flags & kSignalKindMask; }

int signal_ref_differs(std::uint8_t flags1, const SignalLocation* location1, std::uint8_t flags2,
                       const SignalLocation* location2) {
  const int kind = signal_kind(flags1);
  if (kind != signal_kind(flags2)) return 1;
  if (kind == kSignalMemory || kind == kSignalPmc) {
    return same_location(kind, location1, location2) ? 0 : 1;
  }
  return flags1 != 0 ? 1 : 0;
}

std::uint8_t read_signal(std::uint8_t flags, const SignalLocation* location) {
  std::uint8_t b = 0;
  // Return before the inversion, or a failed read of an inverted signal would come back as 0xFF
  // and look on.
  if (!read_item(flags, location, kPmcDataByte, 1, &b)) return 0;
  return (flags & kSignalInvert) != 0 ? static_cast<std::uint8_t>(~b) : b;
}

std::uint8_t read_signal_byte(std::uint8_t flags, const SignalLocation* location) {
  return read_signal(flags, location);
}

std::int16_t read_signal_word(std::uint8_t flags, const SignalLocation* location) {
  std::int16_t w = 0;
  return read_item(flags, location, kPmcDataWord, 2, &w) ? w : 0;
}

std::int16_t get_signal_word(std::uint8_t flags, const SignalLocation* location) {
  return read_signal_word(flags, location);
}

std::int32_t read_signal_long(std::uint8_t flags, const SignalLocation* location) {
  std::int32_t l = 0;
  return read_item(flags, location, kPmcDataLong, 4, &l) ? l : 0;
}

std::int32_t get_signal_long(std::uint8_t flags, const SignalLocation* location) {
  return read_signal_long(flags, location);
}

int signal_is_on(const SignalRef* ref, std::uint8_t* out) {
  std::uint8_t m = 0;
  // The mask applies after the inversion. With several mask bits, one set bit is enough for on;
  // for an inverted signal, one clear bit is enough.
  if (ref->flags != 0)
    m = static_cast<std::uint8_t>(read_signal(ref->flags, &ref->location) & ref->mask);
  if (out != nullptr) *out = m;
  return m != 0 ? 1 : 0;
}

// ---- PMC signals of the settings -----------------------------------------------

int pmc_letter_to_type(int letter) {
  // The loop stops before the string's terminator, so letter 0 gives -1 and not 14.
  for (int i = 0; i < kPmcAreaCount; ++i) {
    if (static_cast<unsigned char>(PMC_address_table[i]) == letter) return i;
  }
  return -1;
}

bool pmc_area_holds(std::int32_t type, std::int64_t address, std::int64_t count) {
  // The remainder strips the PMC unit: type 1009 is area code 9 on unit 1.
  if (type < 0 || type % kPmcUnitFactor >= kPmcAreaCount || !pmc_bytes_fit(address, count)) {
    return false;
  }
  PmcInfoList list;
  if (call_pmc_rdpmcinfo(type, &list) != 0) return false;
  const int area = type % kPmcUnitFactor;
  // Inclusive end: 4 bytes from address 100 end at 103.
  const std::int64_t last = address + count - 1;
  for (int i = 0; i < list.count; ++i) {
    const PmcInfoRow& row = list.rows[i];
    char letter = row.letter;
    // The letter lookup is exact and upper case only, so the platform's letter is raised first.
    char_to_upper(&letter);
    // One row must hold the whole range; a range split over two adjoining rows is not accepted.
    if (pmc_letter_to_type(static_cast<unsigned char>(letter)) == area && row.first <= address &&
        last <= row.last) {
      return true;
    }
  }
  return false;
}

int pmc_read_keep(int type, int data_type, int first, int last, int length, void* block) {
  pmc_last_result = call_pmc_rdpmcrng(type, data_type, first, last, length, block);
  return pmc_last_result;
}

int pmc_write_keep(int length, void* block) {
  pmc_last_result = call_pmc_wrpmcrng(length, block);
  return pmc_last_result;
}

std::uint16_t pmc_read_word(const PmcSignalDesc* desc) {
  if (!configured(desc, 2)) {
    pmc_last_result = 0;
    return 0;
  }
  PmcBlock<2> blk{};
  if (pmc_read_keep(desc->type, kPmcDataWord, desc->address, desc->address + 1, kPmcBlockWordLength,
                    &blk) != 0) {
    return 0;
  }
  std::uint16_t w;
  std::memcpy(&w, blk.data, sizeof w);
  return w;
}

void pmc_write_word(const PmcSignalDesc* desc, std::int32_t value) {
  if (!configured(desc, 2)) {
    pmc_last_result = 0;
    return;
  }
  PmcBlock<2> blk{};
  // No read comes before this write, so the header is built by hand. The casts lose nothing,
  // because configured has checked the type and both byte addresses.
  blk.head = {static_cast<std::int16_t>(desc->type), static_cast<std::int16_t>(kPmcDataWord),
              static_cast<std::uint16_t>(desc->address),
              static_cast<std::uint16_t>(desc->address + 1)};
  // Keeps the low 16 bits: 0x12345 is written as 0x2345 and -1 as 0xFFFF.
  const auto w = static_cast<std::uint16_t>(value);
  std::memcpy(blk.data, &w, sizeof w);
  pmc_write_keep(kPmcBlockWordLength, &blk);
}

int pmc_bit_set(const PmcSignalDesc* desc) { return pmc_bit_op(desc, BitOp::kSet); }

int pmc_bit_clear(const PmcSignalDesc* desc) { return pmc_bit_op(desc, BitOp::kClear); }

int pmc_bit_test(const PmcSignalDesc* desc) { return pmc_bit_op(desc, BitOp::kTest); }

// ---- MDI/touch signal ----------------------------------------------------------

void mdi_touch_signal(std::int16_t on) {
  if (!configured(&MDITouchSignal)) return;
  PmcBlock<1> blk{};
  if (call_pmc_rdpmcrng(MDITouchSignal.type, kPmcDataByte, MDITouchSignal.address,
                        MDITouchSignal.address, kPmcBlockByteLength, &blk) != 0) {
    return;
  }
  const std::uint8_t mask = signal_bit_mask(MDITouchSignal.bit);
  if (on != 0) {
    blk.data[0] = static_cast<std::uint8_t>(blk.data[0] | mask);
    // 0 means "off": a switch-on at clock 0 is noted as 1.
    const std::uint32_t now = f_clock();
    // Past 0x7FFFFFFF the clock shows as a negative number here, so compare MDITouchtime with 0
    // for equality, not for sign.
    MDITouchtime = now != 0 ? static_cast<std::int32_t>(now) : 1;
  } else {
    blk.data[0] = static_cast<std::uint8_t>(blk.data[0] & ~mask);
    MDITouchtime = 0;
  }
  call_pmc_wrpmcrng(kPmcBlockByteLength, &blk);
}

// ---- PMC area image --------------------------------------------------------------

int pmc_range_snapshot(const PmcAreaRow* rows, std::int16_t count) {
  // Before the image is built both areas are null, and the call returns 1 without a transfer.
  return pmc_rows_refresh(rows, count, get_pmc_work_area(), get_pmc_dio_area());
}

int pmc_rows_refresh(const PmcAreaRow* rows, std::int16_t count, std::uint8_t* work,
                     std::uint8_t* image) {
  if (rows == nullptr || work == nullptr || image == nullptr) return 1;
  for (int i = 0; i < count; ++i) {
    const PmcAreaRow& row = rows[i];
    // A length of 0 would put the last address before the first.
    if (row.length == 0) return 1;
    std::uint8_t* dst = image + row.offset;
    if (call_pmc_rdpmcrng(row.area, kPmcDataByte, row.first, row.first + row.length - 1,
                          row.length + kPmcBlockHeaderSize, work) == 0) {
      // The work area receives the block header first, so the row's data starts behind it.
      std::memcpy(dst, work + kPmcBlockHeaderSize, row.length);
    } else {
      // Zeroed so that readers of the image do not see values from an earlier refresh.
      std::memset(dst, 0, row.length);
    }
  }
  return 0;
}

// ---- the PMC area image ----

PmcImage pmc_image = {};

// Pointers obtained earlier from pmc_image_ptr or the two getters are invalid after this call.
void pmc_image_reset() {
  free_and_clear(pmc_image.rows, pmc_image.dio, pmc_image.work);
  pmc_image.count = 0;
  pmc_image.size = 0;
}

std::uint8_t* get_pmc_dio_area() { return pmc_image.dio; }
std::uint8_t* get_pmc_work_area() { return pmc_image.work; }

std::int32_t pmc_image_ptr(std::int16_t area, std::uint16_t address, std::uint8_t** out) {
  if (pmc_image.dio == nullptr) return 0;
  for (int i = 0; i < pmc_image.count; ++i) {
    const PmcAreaRow& r = pmc_image.rows[i];
    // The test against first comes before the subtraction, which would otherwise go negative and
    // pass as below length.
    if (r.area != area || address < r.first || address - r.first >= r.length) continue;
    if (out != nullptr) *out = pmc_image.dio + r.offset + (address - r.first);
    // For a row with first 100, length 20 and offset 40, address 105 yields byte 45 of the image
    // and returns 15, the bytes from 105 to 119.
    return r.first + r.length - address;
  }
  return 0;
}

void signals_reset() {
  pmc_last_result = 0;
  // With type -1, mdi_touch_signal does nothing until a descriptor is assigned again.
  MDITouchSignal = {kPmcSignalNone, 0, 0};
  MDITouchtime = 0;
  pmc_image_reset();
}
