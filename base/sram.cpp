// sram.cpp - the battery-backed section, its layout check and the blink
// signals.
#include "base/sram.h"

#include <cstring>

// The whole section: one object in its own data section, never read or
// written under this name. Its fields are reached through the symbols below.
// It fills whole pages of memory of its own, so that the simulated
// controller can map the section's file over it.
constexpr std::size_t kSramPage = 4096;
struct alignas(kSramPage) ZeleSramPages {
  ZeleSram section;
};
static_assert(sizeof(ZeleSramPages) % kSramPage == 0 && offsetof(ZeleSramPages, section) == 0);
[[gnu::used, gnu::section(".ZELE_SR")]] ZeleSramPages zele_sram;

// Each field: name, offset and size, checked against the layout and turned
// into a symbol at that offset of zele_sram. Only sram_blink_reserved stays
// hidden; the others are the section's exported names.
#define QV_SRAM_FIELDS(X)                                \
  X(sram_var_top, QV_SRAM_TOP_OFF, 4, globl)             \
  X(SramInfo, QV_SRAM_INFO_OFF, 21, globl)               \
  X(MonInfo, QV_SRAM_MONINFO_OFF, 88, globl)             \
  X(pOpeStat, QV_SRAM_OPESTAT_OFF, 4, globl)             \
  X(sram_blink_reserved, QV_SRAM_BLNKSIG_OFF, 4, hidden) \
  X(Qvprmcntl, QV_SRAM_QVPRMCNTL_OFF, 4098, globl)       \
  X(LogBlock, QV_SRAM_LOGBLOCK_OFF, 14512, globl)        \
  X(QV_dateformat, QV_SRAM_DATEFORMAT_OFF, 3, globl)     \
  X(QV_HisFileNum, QV_SRAM_HISFILENUM_OFF, 12, globl)    \
  X(QVReserve, QV_SRAM_RESERVE_OFF, 88, globl)           \
  X(QVReserve2, QV_SRAM_RESERVE2_OFF, 8, globl)          \
  X(QVRsvLong, QV_SRAM_RSVLONG_OFF, 1024, globl)         \
  X(sram_var_end, QV_SRAM_END_OFF, 4, globl)

#define QV_SRAM_STR2(x) #x
#define QV_SRAM_STR(x) QV_SRAM_STR2(x)

#define QV_SRAM_CHECK(name, off, size, bind) \
  static_assert(sizeof(name) == (size) && (off) + (size) <= QV_SRAM_SIZE);
QV_SRAM_FIELDS(QV_SRAM_CHECK)
static_assert(offsetof(ZeleSram, pBlnkSig_reserved) == QV_SRAM_BLNKSIG_OFF &&
              sizeof(ZeleSram::pBlnkSig_reserved) == sizeof(sram_blink_reserved));

// A hidden symbol is still global within the library, so the runtime's own
// references bind to it.
#define QV_SRAM_SYMBOL(name, off, size, bind) \
  "\t.globl " #name                           \
  "\n"                                        \
  "\t." #bind " " #name                       \
  "\n"                                        \
  "\t.type " #name                            \
  ", @object\n"                               \
  "\t.size " #name ", " #size                 \
  "\n"                                        \
  "\t.set " #name ", zele_sram + " QV_SRAM_STR(off) "\n"

asm(QV_SRAM_FIELDS(QV_SRAM_SYMBOL));

BlinkSignals* volatile pBlnkSig = nullptr;

int sram_signature_valid() {
  // strncmp stops after the NUL of the signature, and at 21 characters.
  return std::strncmp(SramInfo, kSramSignature, kSramInfoSize) == 0 ? 0 : -1;
}

void sram_areas_clear() {
  std::memset(SramInfo, 0, kSramInfoSize);
  std::memset(MonInfo, 0, kMonInfoSize);
  std::memset(pOpeStat, 0, sizeof pOpeStat);
  std::memset(sram_blink_reserved, 0, sizeof sram_blink_reserved);
  std::memset(Qvprmcntl, 0, kQvprmcntlSize);
  std::memset(LogBlock, 0, kLogBlockSize);
  std::memset(QV_dateformat, 0, kQvDateFormatSize);
  // 97 bytes from QVReserve: QVReserve, QVReserve2 and the first byte of
  // QVRsvLong.
  std::memset(QVReserve, 0, kQvReserveSize);
  std::memset(QVReserve2, 0, kQvReserve2Size);
  QVRsvLong[0] = 0;
  std::memcpy(SramInfo, kSramSignature, sizeof kSramSignature);
}

int sram_signature_check() {
  if (sram_signature_valid() != 0) sram_areas_clear();
  return 0;
}

std::uint16_t blink_sig_get(int index) {
  BlinkSignals* const record = pBlnkSig;
  if (record == nullptr || index < 0 || index >= kBlinkSignals) return 0;
  return static_cast<volatile std::uint16_t&>(record->state[index]);
}

void blink_sig_set(int index, std::int32_t value) {
  BlinkSignals* const record = pBlnkSig;
  if (record == nullptr || index < 0 || index >= kBlinkSignals) return;
  static_cast<volatile std::int32_t&>(record->setting[index]) = value;
}

void sram_reset() { pBlnkSig = nullptr; }
