// tovi_sim/pmc.h - simulation control: PMC units, areas, transfers, write log, failure injection,
// ladder. Included by tovi_sim.h; see there for the conventions.
//
// The PMC has units 1..5 and 9; unit 1 alone exists at power-on and is the
// current unit. Each unit holds the areas G F Y X A R T K C D M N E Z (area
// codes 0..13) as byte arrays from byte address 0; words and longs are
// little-endian in them. The functions here reach PMC memory directly: they
// pass no sync point, bypass failure injection and leave no write-log entry
// (the log records what the runtime writes through f_pmc_wrpmcrng).
//
// Codes of the f_pmc_ functions besides those in tovi.h: 5 for a null record
// pointer.
#ifndef TOVI_SIM_PMC_H
#define TOVI_SIM_PMC_H

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tovi_sim/fault.h"

namespace tovi_sim {

constexpr int kPmcAreas = 14;
// Area letter of each area code.
constexpr char kPmcAreaLetters[kPmcAreas + 1] = "GFYXARTKCDMNEZ";
// Area code of a letter (either case), -1 for none.
int pmc_area_code(char letter);

// Default area sizes in bytes, by area code: G 0-1023, F 0-1023, Y 0-127,
// X 0-127, A 0-249, R 0-7999, T 0-299, K 0-99, C 0-199, D 0-9999, M 0-767,
// N 0-767, E 0-9999, Z 0-99.
constexpr std::array<std::uint32_t, kPmcAreas> kPmcDefaultSizes = {
    1024, 1024, 128, 128, 250, 8000, 300, 100, 200, 10000, 768, 768, 10000, 100};
// Largest area: byte addresses are 16-bit.
constexpr std::uint32_t kPmcMaxAreaSize = 65536;
// Attribute bit of the area list: the runtime does not write the area
// through its PMC image. Set by default on F and X (signals of the CNC and
// the machine's inputs).
constexpr std::uint8_t kPmcAttrNoImageWrite = 0x80;

struct PmcUnitSpec {
  std::int32_t type = 0;  // reported by f_pmc_get_pmc_unit_types; 0: the unit number
  std::array<std::uint32_t, kPmcAreas> sizes = kPmcDefaultSizes;  // 0: the area is absent
  std::array<std::uint8_t, kPmcAreas> attributes = {0, kPmcAttrNoImageWrite, 0,
                                                    kPmcAttrNoImageWrite};
};

// True for the numbers a PMC unit may have (1..5, 9).
bool pmc_valid_unit(int unit);
// Adds or replaces a unit; its memory starts zeroed. False (with a reason)
// for a bad unit number or an area larger than kPmcMaxAreaSize.
bool pmc_define_unit(int unit, const PmcUnitSpec& spec, std::string* error = nullptr);
// Removes a unit (false when it did not exist). Calls while the current unit
// is missing answer 1 (no PMC).
bool pmc_remove_unit(int unit);
// The units that exist, ascending.
std::vector<int> pmc_units();
int pmc_current_unit();
// Size in bytes of an area of a unit; 0 when the unit or area is missing.
std::uint32_t pmc_area_size(int unit, int area);

// ---- addresses ---------------------------------------------------------------

// One PMC byte or bit: "[U:]Lnnn[.b]", e.g. "G100.1", "R200", "2:D10". The
// unit prefix is 1..5 or 9 (default unit 1, not the current one); the letter
// is an area letter in either case; nnn a decimal byte address; b a bit 0..7.
struct PmcAddress {
  int unit = 1;
  int area = 0;
  std::uint32_t byte = 0;
  int bit = -1;  // -1: the whole byte
};
// Parses an address text; false with a reason ("not a PMC address such as
// ...", the text left out) when it is malformed. Whether
// the unit and address exist is checked when the address is used.
bool parse_pmc_address(std::string_view text, PmcAddress* out, std::string* error = nullptr);
// "G100.1", with "2:" in front for units other than 1.
std::string format_pmc_address(const PmcAddress& a);

enum class PmcWidth { kBit, kByte, kWord, kLong };

// Reads or writes the item at a (a bit needs a.bit 0..7; other widths ignore
// it and span 1, 2 or 4 bytes from a.byte). False when the unit, area or a
// byte of the item is missing (a read then gives 0).
bool pmc_read(const PmcAddress& a, PmcWidth width, std::uint32_t* value);
bool pmc_write(const PmcAddress& a, PmcWidth width, std::uint32_t value);

// The same by unit, area code and byte address.
bool pmc_set_byte(int unit, int area, std::uint32_t address, std::uint8_t value);
bool pmc_set_word(int unit, int area, std::uint32_t address, std::uint16_t value);
bool pmc_set_long(int unit, int area, std::uint32_t address, std::uint32_t value);
bool pmc_set_bit(int unit, int area, std::uint32_t address, int bit, bool on);
std::uint8_t pmc_get_byte(int unit, int area, std::uint32_t address);  // 0 when missing
std::uint16_t pmc_get_word(int unit, int area, std::uint32_t address);
std::uint32_t pmc_get_long(int unit, int area, std::uint32_t address);
bool pmc_get_bit(int unit, int area, std::uint32_t address, int bit);

// ---- PMC messages ------------------------------------------------------------

// Sets the text of the PMC message whose request bit is a (an A-area bit);
// an empty text removes it. f_pmc_rdpcmsg gives it while the bit is on.
// False when a is no bit of the A area of an existing unit.
bool pmc_set_message(const PmcAddress& a, std::string_view text);
// Removes every PMC message of every unit.
void pmc_clear_messages();

// ---- write log -------------------------------------------------------------

// One item the runtime wrote with f_pmc_wrpmcrng (a transfer of n items
// leaves n entries, in address order).
struct PmcWrite {
  std::uint32_t tick = 0;
  int unit = 0;
  int area = 0;
  std::uint32_t address = 0;  // byte address of the item
  int data_type = 0;          // 0 byte, 1 word, 2 long
  std::uint32_t value = 0;    // the item, unsigned in its width
};
std::vector<PmcWrite> pmc_write_log();
void pmc_clear_write_log();
// "tick 1003 R200 word 1234" ("2:R200" on other units).
std::string describe_pmc_write(const PmcWrite& w);

// ---- failure injection -------------------------------------------------------

// A transfer of the runtime that touches a byte of [first, last] of the area
// answers code instead of moving data (see FaultAnswer). Checked after the
// transfer's own checks.
constexpr int kPmcAnyArea = -1;
struct PmcFault : FaultAnswer {
  int unit = 0;  // 0: any unit
  int area = 0;  // kPmcAnyArea: every area
  std::uint32_t first = 0;
  std::uint32_t last = 0xFFFF;
};
void pmc_inject(const PmcFault& fault);
void pmc_clear_faults();
// Calls of f_pmc_rdpmcrng so far (for walks of every n).
std::uint64_t pmc_read_count();

// ---- ladder ------------------------------------------------------------------

// Adds a callback that plays the ladder: it runs once a tick, after that
// tick's events, in the order added, and may read and write PMC memory with
// the functions above (never f_ functions). Returns an id for removal.
int pmc_add_ladder(std::function<void()> scan);
void pmc_remove_ladder(int id);

}  // namespace tovi_sim

#endif
