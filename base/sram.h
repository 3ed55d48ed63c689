// sram.h - the battery-backed section and the blink-signal record.
//
// The controller keeps the data section ".ZELE_SR" (19884 bytes) over power
// cycles; other tasks of the application read it by the names below, so its
// layout is fixed byte for byte. The section is one object of the layout
// ZeleSram; each exported name is a symbol at its field's offset (set in
// sram.cpp), and the runtime reaches the fields only through those names.
#ifndef QV_BASE_SRAM_H
#define QV_BASE_SRAM_H

#include <cstddef>
#include <cstdint>

#include "base/export.h"

// Offsets and sizes of the section's fields. Macros, because the symbol
// definitions in sram.cpp are assembler text built from them.
#define QV_SRAM_TOP_OFF 0
#define QV_SRAM_INFO_OFF 4
#define QV_SRAM_MONINFO_OFF 32
#define QV_SRAM_OPESTAT_OFF 120
#define QV_SRAM_BLNKSIG_OFF 124
#define QV_SRAM_QVPRMCNTL_OFF 128
#define QV_SRAM_LOGBLOCK_OFF 4232
#define QV_SRAM_DATEFORMAT_OFF 18744
#define QV_SRAM_HISFILENUM_OFF 18748
#define QV_SRAM_RESERVE_OFF 18760
#define QV_SRAM_RESERVE2_OFF 18848
#define QV_SRAM_RSVLONG_OFF 18856
#define QV_SRAM_END_OFF 19880
#define QV_SRAM_SIZE 19884

constexpr std::size_t kSramInfoSize = 21;
constexpr std::size_t kMonInfoSize = 88;
constexpr std::size_t kQvprmcntlSize = 4098;
constexpr std::size_t kLogBlockSize = 14512;
constexpr std::size_t kQvDateFormatSize = 3;
constexpr std::size_t kQvHisFileNumSize = 12;
constexpr std::size_t kQvReserveSize = 88;
constexpr std::size_t kQvReserve2Size = 8;
constexpr std::size_t kQvRsvLongSize = 1024;

// The layout of the section. Every field is a byte array, so nothing is
// padded and every offset is the one the other tasks expect.
struct ZeleSram {
  std::uint8_t sram_var_top[4];  // not used by the system
  char SramInfo[kSramInfoSize];  // layout signature
  std::uint8_t align1[7];
  std::uint8_t MonInfo[kMonInfoSize];  // cleared with the section, else unused
  std::uint8_t pOpeStat[4];            // cleared with the section, else unused
  // The blink record's address lives in the exported pointer pBlnkSig beside
  // the section; its four bytes here stay reserved.
  std::uint8_t pBlnkSig_reserved[4];
  std::uint8_t Qvprmcntl[kQvprmcntlSize];
  std::uint8_t align2[6];
  std::uint8_t LogBlock[kLogBlockSize];  // four message logs
  std::uint8_t QV_dateformat[kQvDateFormatSize];
  std::uint8_t align3[1];
  std::uint8_t QV_HisFileNum[kQvHisFileNumSize];
  std::uint8_t QVReserve[kQvReserveSize];
  std::uint8_t QVReserve2[kQvReserve2Size];
  std::uint8_t QVRsvLong[kQvRsvLongSize];  // screen memory dump area
  std::uint8_t sram_var_end[4];            // not used by the system
};
static_assert(sizeof(ZeleSram) == QV_SRAM_SIZE);
static_assert(offsetof(ZeleSram, sram_var_top) == QV_SRAM_TOP_OFF);
static_assert(offsetof(ZeleSram, SramInfo) == QV_SRAM_INFO_OFF);
static_assert(offsetof(ZeleSram, MonInfo) == QV_SRAM_MONINFO_OFF);
static_assert(offsetof(ZeleSram, pOpeStat) == QV_SRAM_OPESTAT_OFF);
static_assert(offsetof(ZeleSram, pBlnkSig_reserved) == QV_SRAM_BLNKSIG_OFF);
static_assert(offsetof(ZeleSram, Qvprmcntl) == QV_SRAM_QVPRMCNTL_OFF);
static_assert(offsetof(ZeleSram, LogBlock) == QV_SRAM_LOGBLOCK_OFF);
static_assert(offsetof(ZeleSram, QV_dateformat) == QV_SRAM_DATEFORMAT_OFF);
static_assert(offsetof(ZeleSram, QV_HisFileNum) == QV_SRAM_HISFILENUM_OFF);
static_assert(offsetof(ZeleSram, QVReserve) == QV_SRAM_RESERVE_OFF);
static_assert(offsetof(ZeleSram, QVReserve2) == QV_SRAM_RESERVE2_OFF);
static_assert(offsetof(ZeleSram, QVRsvLong) == QV_SRAM_RSVLONG_OFF);
static_assert(offsetof(ZeleSram, sram_var_end) == QV_SRAM_END_OFF);

// The fields of the section, by their exported names.
extern "C" {
QV_EXPORT extern std::uint8_t sram_var_top[4];
QV_EXPORT extern char SramInfo[kSramInfoSize];
QV_EXPORT extern std::uint8_t MonInfo[kMonInfoSize];
QV_EXPORT extern std::uint8_t pOpeStat[4];
// Parameter control block; bytes 32 to 43 hold the settings of "qvprm.ini".
QV_EXPORT extern std::uint8_t Qvprmcntl[kQvprmcntlSize];
QV_EXPORT extern std::uint8_t LogBlock[kLogBlockSize];
QV_EXPORT extern std::uint8_t QV_dateformat[kQvDateFormatSize];
QV_EXPORT extern std::uint8_t QV_HisFileNum[kQvHisFileNumSize];
QV_EXPORT extern std::uint8_t QVReserve[kQvReserveSize];
QV_EXPORT extern std::uint8_t QVReserve2[kQvReserve2Size];
QV_EXPORT extern std::uint8_t QVRsvLong[kQvRsvLongSize];
QV_EXPORT extern std::uint8_t sram_var_end[4];
// The four reserved bytes at the place of the blink record's address (not
// exported).
extern std::uint8_t sram_blink_reserved[4];
}

// ---- bytes of Qvprmcntl (the settings of "qvprm.ini"), one name each ----

// A pad takes a value only after a digit.
constexpr std::size_t kQvprmDigitFirst = 32;
// A pad shows the decimal point of a field with decimals at once.
constexpr std::size_t kQvprmPointAlways = 33;
// The alarm check is off (key 4).
constexpr std::size_t kQvprmNoAlarmScreen = 35;
// Enables the switch walk of the part action information (key 5); keys are
// blocked while the walk runs.
constexpr std::size_t kQvprmSwitchWalk = 36;
// The screen-loading switch (key 6): nonzero keeps no screen loaded between
// visits and switches the container index on.
constexpr std::size_t kQvprmNoCache = 37;
// The automatic-change handshake with one user screen (key 7).
constexpr std::size_t kQvprmAutoChgHandshake = 38;
// The always-write switch (key 9): an input writes its value even when it
// equals the present one; at 1 an empty PMC string area is cleared to NULs
// and keeps its box.
constexpr std::size_t kQvprmAlwaysWrite = 39;
// A PMC request may close the top popup (at 1).
constexpr std::size_t kQvprmPopupClose = 40;
// The start-up trace flags and input options: bit 0 trace wanted, bit 1
// trace on, bit 3 no query of the video pages, bit 4 script field values are
// rounded, bit 5 every data input ends as an input popup, bit 6 key fields
// show an unset value as blanks and an empty key-in on a scaled field writes
// the vacant value.
constexpr std::size_t kQvprmStartupTrace = 41;
constexpr std::uint8_t kStartupTraceWanted = 0x01;
constexpr std::uint8_t kStartupTraceOn = 0x02;
constexpr std::uint8_t kStartupTraceNoPageQuery = 0x08;
constexpr std::uint8_t kQvprmRoundScript = 0x10;
constexpr std::uint8_t kQvprmPopupEndAlways = 0x20;
constexpr std::uint8_t kQvprmBlankUnsetValue = 0x40;
// Display options: bit 0 a swscreen request is served while a touch is held,
// bit 1 allows the 640 x 480 layout on a 1024 x 768 unit, bit 2 the touch
// check of redraw loops is off.
constexpr std::size_t kQvprmDisplay = 42;
constexpr std::uint8_t kQvprmSwscreenWhileHeld = 0x01;
constexpr std::uint8_t kQvprmVgaOnXga = 0x02;
constexpr std::uint8_t kQvprmNoTouchCheck = 0x04;

// ---- layout signature ----

// The text in SramInfo once the section is initialised (with its NUL).
inline constexpr char kSramSignature[] = "K42C-7730-R204-0001";
static_assert(sizeof kSramSignature <= kSramInfoSize);

// 0 when SramInfo holds the signature, -1 otherwise; compares at most 21
// characters, stopping after the signature's NUL.
int sram_signature_valid();
// Clears the section's areas and writes the signature when it is missing; 0.
int sram_signature_check();
// Clears SramInfo, MonInfo, pOpeStat, the reserved blink bytes, Qvprmcntl,
// LogBlock, QV_dateformat and 97 bytes from QVReserve (QVReserve, QVReserve2
// and the first byte of QVRsvLong), then writes the signature. QV_HisFileNum
// and the rest of QVRsvLong keep their contents.
void sram_areas_clear();

// ---- blink signals ----

// The record another task provides and drives: five blink settings and five
// blink states.
constexpr int kBlinkSignals = 5;
struct BlinkSignals {
  std::int32_t setting[kBlinkSignals];
  std::uint16_t state[kBlinkSignals];
};
static_assert(sizeof(BlinkSignals) == 32);
static_assert(offsetof(BlinkSignals, state) == 20);

// Address of the blink record, written by the task that provides it (null
// until then). Not battery-backed.
extern "C" QV_EXPORT BlinkSignals* volatile pBlnkSig;

// State i (0..4) of the record; 0 for another index or without a record.
std::uint16_t blink_sig_get(int index);
// Writes setting i (0..4); another index or no record: nothing.
void blink_sig_set(int index, std::int32_t value);

// No blink signal record.
void sram_reset();

#endif
