// signals.h - signal references and PMC access.
//
// Parts, switches, lamps and settings name the signals they watch or drive in
// two forms: a SignalRef (a location inside the runtime or a packed PMC
// address, with a kind, an invert flag and a bit mask) and a PmcSignalDesc (a
// PMC type with the unit in its thousands, a byte address and a bit). This
// module reads signals as bytes, words and longs, sets, clears and tests
// single PMC bits by read-modify-write, keeps the result of the last PMC
// transfer, drives the MDI/touch signal and refreshes the PMC area image.
// Task 1 only.
#ifndef QV_BASE_SIGNALS_H
#define QV_BASE_SIGNALS_H

#include <cstddef>
#include <cstdint>

#include "base/export.h"
#include "base/pmc_addr.h"

// ---- signal references -------------------------------------------------------

// Kind in bits 0-1 of a reference's flags byte, and its invert bit.
enum SignalKind : std::uint8_t {
  kSignalNone = 0,
  kSignalMemory = 1,  // a variable of the runtime
  kSignalPmc = 2,     // a PmcAddr
};
constexpr std::uint8_t kSignalKindMask = 3;
constexpr std::uint8_t kSignalInvert = 4;

// Where a signal lives: a tagged value, never an address cast to a number.
// A memory location carries the bytes of its named area that lie from its
// address on, so that no read passes the variable it names.
struct SignalLocation {
  enum class Tag : std::uint8_t { kNone, kMemory, kPmc };

  Tag tag = Tag::kNone;
  std::uint8_t* mem = nullptr;  // kMemory: the first byte of the variable
  std::uint32_t mem_size = 0;   // kMemory: bytes readable from mem on
  PmcAddr pmc{};                // kPmc

  static SignalLocation memory(void* address, std::uint32_t size) {
    SignalLocation l;
    l.tag = Tag::kMemory;
    l.mem = static_cast<std::uint8_t*>(address);
    l.mem_size = address != nullptr ? size : 0;
    return l;
  }
  static SignalLocation pmc_at(PmcAddr a) {
    SignalLocation l;
    l.tag = Tag::kPmc;
    l.pmc = a;
    return l;
  }
};

// The location offset bytes further on (a PMC location: that many byte
// addresses further): false, with *out untouched, when offset is negative,
// the memory variable ends before it or the PMC address passes 65535.
bool signal_location_offset(const SignalLocation& location, int offset, SignalLocation* out);

// A signal as the part, field and switch records keep it. The readers also
// take the flags and the location separately.
struct SignalRef {
  SignalLocation location;
  std::uint8_t flags = 0;  // kind (bits 0-1), invert (bit 2)
  std::uint8_t mask = 0;   // the bit(s) of the byte that make the signal on
};

// flags & 3.
int signal_kind(std::uint8_t flags);
// 1 when the kinds differ; for kinds 1 and 2 on both sides, 1 when the
// locations differ (the invert bit is not compared); for kinds 0 and 3, 1
// when flags1 is not 0; else 0.
int signal_ref_differs(std::uint8_t flags1, const SignalLocation* location1, std::uint8_t flags2,
                       const SignalLocation* location2);

// The signal byte: kind 1 the byte at the address, kind 2 the PMC byte (0 on
// a PMC error, not inverted); other kinds 0. The invert bit complements the
// byte that was read.
std::uint8_t read_signal(std::uint8_t flags, const SignalLocation* location);
std::uint8_t read_signal_byte(std::uint8_t flags, const SignalLocation* location);
// Kind 1 the signed 16-bit (32-bit) value at the address; kind 2 the PMC
// word (long); 0 for other kinds or on a PMC error. Never inverted. The get_
// entries are the same operation and give the same value.
std::int16_t read_signal_word(std::uint8_t flags, const SignalLocation* location);
std::int16_t get_signal_word(std::uint8_t flags, const SignalLocation* location);
std::int32_t read_signal_long(std::uint8_t flags, const SignalLocation* location);
std::int32_t get_signal_long(std::uint8_t flags, const SignalLocation* location);

// flags 0: 0 without a read (out gets 0). Otherwise m = read_signal & mask;
// out (when given) gets m; 1 when m is not 0.
int signal_is_on(const SignalRef* ref, std::uint8_t* out);
// The mask of a bit number 0..7 in a signal byte; 0 for any other number.
// Inline: the part refreshes test a part's bits with it on every pass.
constexpr std::uint8_t signal_bit_mask(std::int32_t bit) {
  if (bit < 0 || bit > 7) return 0;
  return static_cast<std::uint8_t>(1u << bit);  // below 0x100 for bits 0..7
}

// ---- PMC signals of the settings -----------------------------------------------

// A PMC bit or word named by the settings; type -1 means not configured, and
// so does an address whose bytes leave the PMC's byte addresses.
struct PmcSignalDesc {
  std::int32_t type;     // PMC area code + PMC unit x 1000, -1 none
  std::int32_t address;  // byte address
  std::int32_t bit;      // 0-7
};
static_assert(sizeof(PmcSignalDesc) == 12);

constexpr std::int32_t kPmcSignalNone = -1;

// The PMC area letters in area-code order (exported).
extern "C" QV_EXPORT const char PMC_address_table[];
constexpr int kPmcAreaCount = 14;

// Index 0-13 of the letter in PMC_address_table (exact, upper case only); -1
// when absent.
int pmc_letter_to_type(int letter);
// True when the controller has the PMC area of the address type (area code
// with the PMC unit as thousands) and count bytes (1 or more) from address
// on lie in it, as the platform's area list gives it; no address sum leaves
// the PMC's byte addresses.
bool pmc_area_holds(std::int32_t type, std::int64_t address, std::int64_t count);

// Result of the last PMC transfer of the word and bit operations (0 when the
// descriptor was not configured).
extern std::int32_t pmc_last_result;

// The PMC word at the descriptor's address; 0 when not configured or on a
// PMC error.
std::uint16_t pmc_read_word(const PmcSignalDesc* desc);
// Writes the low 16 bits of value to the PMC word at the descriptor's address;
// not configured: nothing (last result 0).
void pmc_write_word(const PmcSignalDesc* desc, std::int32_t value);
// Read-modify-write of the bit: 1 done or not configured, 0 on a PMC error.
// The byte is written back even when it did not change.
int pmc_bit_set(const PmcSignalDesc* desc);
int pmc_bit_clear(const PmcSignalDesc* desc);
// 1 when the bit is set; 0 when clear, not configured or on a PMC error.
int pmc_bit_test(const PmcSignalDesc* desc);
// call_pmc_wrpmcrng / call_pmc_rdpmcrng with the result kept as the last PMC
// result.
int pmc_write_keep(int length, void* block);
int pmc_read_keep(int type, int data_type, int first, int last, int length, void* block);

// ---- MDI/touch signal ----------------------------------------------------------

// The PMC bit that reports MDI keys and touches (set by the settings reader).
extern PmcSignalDesc MDITouchSignal;
// Platform clock of the last switch-on of MDITouchSignal, 0 after a switch-off.
extern "C" QV_EXPORT std::int32_t MDITouchtime;

// Sets (on != 0) or clears the bit of MDITouchSignal by read-modify-write and
// notes the time; nothing when it is not configured or the read fails.
void mdi_touch_signal(std::int16_t on);

// ---- PMC area image --------------------------------------------------------------

// One mirrored range (12 bytes); ranges lie back to back in the image.
struct PmcAreaRow {
  std::int16_t area;     // PMC area code, position of its letter in PMC_address_table
  std::int16_t attr;     // 1: the area is not written through the image
  std::uint16_t first;   // first mirrored byte address
  std::uint16_t length;  // mirrored bytes
  std::int32_t offset;   // of the first byte in the image
};
static_assert(sizeof(PmcAreaRow) == 12);
static_assert(offsetof(PmcAreaRow, attr) == 2);
static_assert(offsetof(PmcAreaRow, first) == 4);
static_assert(offsetof(PmcAreaRow, length) == 6);
static_assert(offsetof(PmcAreaRow, offset) == 8);

// Refreshes the PMC area image row by row through the work area (a row whose
// read fails is zeroed in the image); 0, or 1 when rows is null or a row has
// length 0 (the rows before it are done).
int pmc_range_snapshot(const PmcAreaRow* rows, std::int16_t count);
// The same over a given work area (at least the longest row + 8 bytes) and
// image.
int pmc_rows_refresh(const PmcAreaRow* rows, std::int16_t count, std::uint8_t* work,
                     std::uint8_t* image);

// The PMC area image: the mirrored ranges (rows, count), the DIO image of
// size bytes (one per mirrored PMC byte, ranges back to back) and the
// transfer work area. The data functions build it at power-on
// (datafunc/pmc_image.h); the signal refresh and the no-action slots read it.
struct PmcImage {
  PmcAreaRow* rows;
  std::int16_t count;
  std::int32_t size;
  std::uint8_t* dio;
  std::uint8_t* work;
};
extern PmcImage pmc_image;
// Power-on state of the image: the area table, the image and the work area
// freed (CreatPMCAreaTable starts with it).
void pmc_image_reset();

// Bytes from the address to the end of its range in the image, with *out set
// to the address's byte; 0 (out untouched) when no row of that area holds it.
std::int32_t pmc_image_ptr(std::int16_t area, std::uint16_t address, std::uint8_t** out);
// The DIO image (null before it is built) and the transfer work area.
std::uint8_t* get_pmc_dio_area();
std::uint8_t* get_pmc_work_area();

// No PMC result kept, no MDI touch signal and the PMC area image freed.
void signals_reset();

#endif
