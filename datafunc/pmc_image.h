// pmc_image.h - the PMC area table and the DIO image that mirrors it.
//
// At power-on the runtime lists the PMC areas it mirrors (the platform's area
// list filtered by the member "pmcinfo.txt") and keeps one byte of image per
// mirrored PMC byte, ranges back to back; the screen loop refreshes the image
// once a pass (pmc_range_snapshot). Word and bit writes through the image
// change the image and the PMC together. The image mirrors the PMC unit that
// is current at power-on; task 1 alone touches it.
#ifndef QV_DATAFUNC_PMC_IMAGE_H
#define QV_DATAFUNC_PMC_IMAGE_H

#include <cstddef>
#include <cstdint>

#include "base/call_layer.h"
#include "datafunc/var_names.h"
#include "base/signals.h"

// The mirrored ranges are PmcAreaRow records (base/signals.h).

// The platform's area list (PmcInfoList) is declared with the call layer in
// base/call_layer.h.

// Attribute bit of an area that is not written through the image.
constexpr std::uint8_t kPmcInfoNoImageWrite = 0x80;

// Reads the platform's area list of an address type (-1 all areas) into
// *list and keeps only the ranges that "pmcinfo.txt" names, when the member
// exists: the platform's code (the list is then left as the platform gave
// it), else 0.
int read_pmcinfo(std::int16_t address_type, PmcInfoList* list);

// Builds the area table and computes the image and work-area sizes.
void CreatPMCAreaTable();
// Allocate the transfer work area (image size + 8 bytes) and the DIO image
// (cleared); a shortage stops the runtime with its own message. Nothing is
// allocated while the table is empty.
void CreatPMC_WorkArea();
void CreatPMC_DIOArea();

// The area rows and their count (null and 0 without a table).
PmcAreaRow* get_pmc_area_table();
std::int16_t get_pmc_area_count();
// The image record (its size included) and its lookups are those of
// base/signals.h.

// Area code and byte address of an image byte: 0, or -1 when the pointer
// lies in no range.
int image_ptr_to_pmc_addr(const std::uint8_t* p, std::int16_t* area, std::uint16_t* address);
// The attribute flag of the range holding the image byte; 1 when none does.
int pmc_image_area_flag(const std::uint8_t* p);
// True when p is a byte of the DIO image.
bool pmc_image_holds(const std::uint8_t* p);

// Bit operations of the bit writers.
constexpr int kVarBitReset = 0;
constexpr int kVarBitSet = 1;
constexpr int kVarBitInvert = 2;
// Changes bit 0-7 of a resolved byte variable (kind as the resolvers give
// it): 0 done, -1 failure. With the invert flag reset and set swap and invert
// is refused. Through the image a bit that already has the value gives -1; a
// PMC byte is written back only when it changed; another variable of the
// runtime is changed in memory (unchanged: 0).
int write_var_bit(std::uint8_t kind, int bit, int op, const SignalLocation* location);

// Writes a 16-bit value (little-endian) at an image byte and into the PMC: 0,
// or -1 for an area not written through the image, a word that leaves its
// range, or a failed PMC write (the next refresh corrects the image).
int pmc_image_write_word(std::uint8_t* p, std::int16_t value);
// Changes bit 0-7 of an image byte: reads the byte fresh from the PMC into
// the image, changes the bit and writes the byte: 0 written, 1 the bit
// already had the value (nothing written), -1 refused or failed.
int pmc_image_write_bit(std::uint8_t* p, int bit, int op);

// Writes a 16-bit value to a resolved word variable: 0, or -1 on failure.
int write_var_word(std::uint8_t kind, std::int16_t value, const SignalLocation* location);

#endif
