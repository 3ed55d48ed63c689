// pmc_addr.h - a PMC address packed in 32 bits.
//
// The high 16 bits hold the signed address type (PMC unit or path x 1000 +
// PMC area code), the low 16 bits the byte address. Signal references of
// kind 2 carry one; the PMC transfers take the thousands of the type as the
// PMC unit.
#ifndef QV_BASE_PMC_ADDR_H
#define QV_BASE_PMC_ADDR_H

#include <cstdint>

struct PmcAddr {
  std::uint32_t bits = 0;

  friend constexpr bool operator==(PmcAddr, PmcAddr) = default;
};
static_assert(sizeof(PmcAddr) == 4);

// Highest byte address of the PMC that a transfer can name.
constexpr int kPmcByteAddressMax = 0xFFFF;

// True when count bytes (1 or more) from byte address first on lie within
// 0..kPmcByteAddressMax; no sum is formed that could leave the range.
constexpr bool pmc_bytes_fit(std::int64_t first, std::int64_t count) {
  return count >= 1 && count <= kPmcByteAddressMax + 1 && first >= 0 &&
         first <= kPmcByteAddressMax + 1 - count;
}

// Packs an address type (-32768..32767) and a byte address (0..65535); wider
// values keep their low 16 bits.
constexpr PmcAddr pmc_addr_pack(int type, int address) {
  return PmcAddr{(static_cast<std::uint32_t>(type & 0xFFFF) << 16) |
                 static_cast<std::uint32_t>(address & 0xFFFF)};
}
// The signed address type of bits 16-31.
constexpr int pmc_addr_type(PmcAddr a) { return static_cast<std::int16_t>(a.bits >> 16); }
// The byte address of bits 0-15.
constexpr int pmc_addr_byte(PmcAddr a) { return static_cast<int>(a.bits & 0xFFFF); }

#endif
