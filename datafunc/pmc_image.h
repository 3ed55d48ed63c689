// pmc_image.h - the PMC area table and the DIO image that mirrors it.
//
// At power-on the runtime lists the PMC areas it mirrors (the platform's area
// list filtered by the member "pmcinfo.txt") and keeps one byte of image per
// mirrored PMC byte; the signal reads of the screens refresh it.
#ifndef QV_DATAFUNC_PMC_IMAGE_H
#define QV_DATAFUNC_PMC_IMAGE_H

#include <cstddef>
#include <cstdint>

#include "base/signals.h"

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

// Builds the area table and computes the image and work-area sizes.
void CreatPMCAreaTable();
// Allocate the transfer work area (image size + 8 bytes) and the DIO image;
// a shortage stops the runtime with its own message.
void CreatPMC_WorkArea();
void CreatPMC_DIOArea();

// The area rows and their count (null and 0 before the table is built).
PmcAreaRow* get_pmc_area_table();
std::int16_t get_pmc_area_count();
// The DIO image (one byte per mirrored PMC byte) and the transfer work area.
std::uint8_t* get_pmc_dio_area();
std::uint8_t* get_pmc_work_area();

// Bytes from the address to the end of its range in the image, with *out set
// to the address's byte; 0 (out untouched) when no row of that area holds it.
std::int32_t pmc_image_ptr(std::int16_t area, std::uint16_t address, std::uint8_t** out);

// Bit operations of write_var_bit.
constexpr int kVarBitReset = 0;
constexpr int kVarBitSet = 1;
constexpr int kVarBitInvert = 2;

// Changes bit 0-7 of a resolved byte variable (kind as the resolvers give
// it): 0 done or nothing to change, -1 failure. With the invert flag reset and
// set swap and invert is refused. A PMC byte is written back only when it
// changed.
int write_var_bit(std::uint8_t kind, int bit, int op, const SignalLocation* location);
// Writes a 16-bit value to a resolved word variable: 0, or -1 on failure.
int write_var_word(std::uint8_t kind, std::int16_t value, const SignalLocation* location);

#endif
