// pmc_texts.h - PMC texts, the image lamp and small QV functions of parts.
#ifndef QV_PARTS_PMC_TEXTS_H
#define QV_PARTS_PMC_TEXTS_H

#include <cstdint>

#include "parts/parts_qvfuncs.h"

// Kinds of a PMC string input field: a "qv_rdpmcstring" part, a "rdpmcs"
// field.
constexpr std::int32_t kPmcStringPart = 0;
constexpr std::int32_t kPmcStringField = 1;

// The PMC area of a PMC string input field (key-in): its length in bytes,
// PMC type code and first byte address, its kind and the PMC message number
// a part on the message area shows (-1 none).
struct PmcStringDesc {
  std::int32_t length;
  std::int32_t type;
  std::int32_t address;
  std::int32_t kind = kPmcStringField;
  std::int32_t message = -1;
};

// Most bytes one PMC transfer of pmc_bit_list carries; a longer range is
// read in pieces of this size.
constexpr int kPmcBitListBytes = 256;

// qv_imglamp and qv_rdpmcstring (parts/parts_qvfuncs.h): the value sources of
// "FM" and "FS" fields, one refresh pass; the empty text.

// Writes the n bytes into the PMC from the descriptor's address, then zero
// bytes up to its length: 0, 1 when n exceeds the length (nothing written), 2
// when a write failed.
int pmc_write_string(const PmcStringDesc* desc, const char* bytes, int n);
// A text of the descriptor's length (allocated, the caller frees it; null
// for a length of 0 or less): NUL bytes while the always-write switch of
// "qvprm.ini" is 1, else blanks.
char* pmc_string_blank(const PmcStringDesc* desc);
// The present text of the area as pmc_string_blank makes it, with the PMC
// bytes from the address on read into it up to the length, a failed read or
// a 0 byte; for a part on the message area (type code 4, kind 0) the bytes
// of its PMC message instead. Null when the length is 0 or less.
char* pmc_string_read(const PmcStringDesc* desc);

// The positions (from 0 at the start bit) of the set bits of a PMC bit range,
// in rising order, at most n into out: 1, or 0 when a byte of the range
// cannot be read. *found gets the count.
int pmc_bit_list(int type, std::int32_t address, int start_bit, int bit_count, int n,
                 std::int32_t* out, int* found);

// The text of PMC bytes from the address on, at most length bytes and 255: a
// 0 byte ends it; with ChCode 2 a byte 1 to 31 carries the next byte along
// even when it is 0 (a pair that does not fit ends the text). The text is
// kept in a buffer of 256 bytes that the next call reuses.
const char* pmc_read_text(int type, std::int32_t address, int length);

// Set (flag and tick) by the cursor keys 136 to 139: PMC string parts show
// their remembered text for 32 ticks after it.
struct CursorKeyHold {
  std::uint8_t active;
  std::uint32_t tick;
};
extern CursorKeyHold cursor_key_hold;

// The text buffer of pmc_read_text freed.
void pmc_texts_reset();

// No cursor key held (pmc_texts_parts.cpp).
void pmc_texts_parts_reset();

#endif
