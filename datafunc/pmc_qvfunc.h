// pmc_qvfunc.h - the QV functions that read and write PMC data, and the PMC
// helpers other value sources share.
//
// A PMC type code is the area code (PMC_address_table) plus the PMC unit x
// 1000 (0: the current unit). Functions that take a unit argument add it as
// thousands; a type code that already names a unit together with a unit
// argument is refused. A failing body sets qvfunc_err_flag and shows its
// call in the error box (rdpmc shows nothing for a busy PMC, code -1).
// Successful writes on PMC unit 1 are copied into the DIO image as well.
#ifndef QV_DATAFUNC_PMC_QVFUNC_H
#define QV_DATAFUNC_PMC_QVFUNC_H

#include <cstdint>

#include "base/func_link.h"

// Result codes of the PMC functions besides the platform's.
constexpr int kPmcNegativeBit = 3;
constexpr int kPmcBadArgument = 4;  // unit conflict, data type or operation
// The platform's code for a byte address outside the area, also given for
// addresses that no 16-bit PMC address reaches.
constexpr int kPmcAddressRange = 3;
constexpr int kPmcRealUnit = 100;
constexpr int kPmcRealDataType = 101;
constexpr int kPmcRealValue = 102;
// Bit-field checks, and the bit reader's own.
constexpr int kBitFieldOffset = 130;
constexpr int kBitFieldCount = 131;
constexpr int kBitFieldOperation = 132;
constexpr int kBitFieldShift = 133;
constexpr int kBitFieldRead = 134;
constexpr int kBitFieldOperandRead = 135;
constexpr int kBitRangeOffset = 120;
constexpr int kBitRangeCount = 121;

// The value of a byte (data type 0), word (1) or long (2), sign-extended;
// 0 on failure.
std::int32_t rdpmc(std::int32_t type, std::int32_t address, std::int32_t data_type,
                   std::int32_t unit);
// Bit bit (counted from bit 0 of the byte, may exceed 7) of the byte at
// address: 0 or 1; -32767 on failure.
std::int32_t rdpmcb(std::int32_t type, std::int32_t address, std::int32_t bit, std::int32_t unit);
// Writes a byte, word or long: 0 or the failure code.
std::int32_t wrpmc(std::int32_t type, std::int32_t address, std::int32_t data_type,
                   std::int32_t value, std::int32_t unit);
// Resets (0), sets (1) or inverts (2) one bit: 0 or the failure code.
std::int32_t wrpmcb(std::int32_t type, std::int32_t address, std::int32_t bit, std::int32_t op,
                    std::int32_t unit);
// A float (data type 4) or double (5) as a double; 0 on failure.
double rdpmcreal(std::int32_t type, std::int32_t address, std::int32_t data_type,
                 std::int32_t unit);
// Writes a float (4) or double (5).
void wrpmcreal(std::int32_t type, std::int32_t address, std::int32_t data_type, double value,
               std::int32_t unit);

// The checks every PMC function makes before a transfer of count bytes from
// byte first on: the unit argument (0 none) is added to the type code as
// thousands. 0 with *out the type code to transfer with; 4 (kPmcBadArgument)
// for a unit given with a type code that names one, or a type code no
// transfer block holds; 3 (kPmcAddressRange) for bytes outside the PMC's
// 16-bit addresses. Nothing is ever wrapped onto another unit or address.
int pmc_transfer_check(std::int32_t type, std::int32_t unit, std::int64_t first,
                       std::int64_t count, std::int32_t* out);

// qv_wrpmc of value with a field's arguments for the key-in line (a failure
// shows no error box and sets no flag): 0 ok, else the code.
int qv_wrpmc_keyin(const QvFuncArgs* args, std::int32_t value);

// Up to 32 bits from the bit offset of a byte address on, right-aligned.
// *error: 0, 120 (offset outside 0..0x3FFF8), 121 (count outside 0..32), 3
// (bytes beyond the 16-bit addresses) or the PMC read's code.
std::uint32_t pmc_read_bit_range(std::int32_t type, std::int32_t address, std::int32_t offset,
                                 std::int32_t count, int* error);

// Shows the three-line trace: message, text and "  Return Value= %d".
void show_trace3(const char* message, const char* text, int code);

#endif
