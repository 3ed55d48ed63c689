// call_layer.h - the thin layer over the platform's CNC, PMC and screen calls.
//
// Each wrapper takes the runtime's ordinary integers, passes them to the
// platform in the platform's widths (16 bits where the platform takes a
// short; a number or length that does not fit is refused with
// kCncNumberCode or kCncLengthCode without a call, never cut onto another
// item) and hands the platform's result back sign-extended as a 16-bit code
// (0 success, else the platform's error). A few do more: the PMC range
// transfers select the PMC unit named in the thousands of the address type,
// three optional platform functions are bound by name at run time, the CNC
// screen hand-over waits for the CNC screen to appear, and the macro calls
// convert between the platform's doubles and {value, decimals} pairs.
// Task 1 makes all calls.
#ifndef QV_BASE_CALL_LAYER_H
#define QV_BASE_CALL_LAYER_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "tovi.h"

// ---- PMC transfer block ---------------------------------------------------------
// {i16 address type, i16 data type, u16 first, u16 last, data}, little-endian.
// The runtime's address type carries the PMC unit as thousands (2009 = unit 2,
// area 9); the platform sees only the area.
struct PmcBlockHeader {
  std::int16_t type;
  std::int16_t data_type;  // 0 byte, 1 word, 2 long
  std::uint16_t first;
  std::uint16_t last;
};
static_assert(sizeof(PmcBlockHeader) == 8);
constexpr int kPmcBlockHeaderSize = 8;

constexpr int kPmcDataByte = 0;
constexpr int kPmcDataWord = 1;
constexpr int kPmcDataLong = 2;
// Block lengths for one item.
constexpr int kPmcBlockByteLength = 9;
constexpr int kPmcBlockWordLength = 10;
constexpr int kPmcBlockLongLength = 12;
// Address types of 1000 or more name a PMC unit (type div 1000).
constexpr int kPmcUnitFactor = 1000;

// A transfer block with room for N data bytes.
template <std::size_t N>
struct PmcBlock {
  PmcBlockHeader head;
  std::uint8_t data[N];
};

// ---- PMC area list ------------------------------------------------------------------
// The platform's area list (f_pmc_rdpmcinfo): a count, then rows {area
// letter, attribute, first and last byte address}.
struct PmcInfoRow {
  char letter;
  std::uint8_t attr;  // bit 7: not written through the image
  std::uint16_t first;
  std::uint16_t last;
};
static_assert(sizeof(PmcInfoRow) == 6);
constexpr int kPmcInfoRowsMax = 207;
struct PmcInfoList {
  std::int16_t count;
  PmcInfoRow rows[kPmcInfoRowsMax];
};
static_assert(offsetof(PmcInfoList, rows) == 2);

// ---- macro values ------------------------------------------------------------------
// A macro value pair means value x 10^-decimals; {0, -1} is vacant and
// corresponds to the double whose 64 bits are all set.
constexpr std::int16_t kMacroVacantDecimals = -1;
// The one vacancy rule of macro value pairs: exactly {0, -1}. Values of 1e9
// and more come as a mantissa below 1e9 with a negative decimal count (2e9
// as {200000000, -1}) and are values like any other.
constexpr bool macro_pair_is_vacant(std::int32_t value, std::int32_t decimals) {
  return value == 0 && decimals == kMacroVacantDecimals;
}

// The pair as the nearest double to its decimal value ({999, 1} gives the
// double of 99.9); {0, -1} gives the vacant double.
double macro_pair_to_double(std::int32_t value, std::int16_t decimals);
// The double normalised to the largest mantissa below 10^9 (1.5 gives
// {150000000, 8}); all-ones gives {0, -1}, 0 gives {0, 0}; above the range of
// the decimals the result is {2147483647 or -2147483648, -128}.
void macro_double_to_pair(double d, std::int32_t* value, std::int16_t* decimals);
// True for the double whose 64 bits are all set (a vacant macro variable).
bool macro_is_vacant(double d);
// The vacant double.
double macro_vacant();

// Record filled by call_cnc_rdmacror2: value at byte 4, decimals at byte 8;
// the first four bytes are the caller's.
struct MacroRecord {
  std::int16_t number;
  std::int16_t reserved;
  std::int32_t value;
  std::int16_t decimals;
};
static_assert(offsetof(MacroRecord, value) == 4 && offsetof(MacroRecord, decimals) == 8);

// Range record of call_cnc_rdmacror2_range (length L): i16 first number at 0,
// i16 last number at 4, then (L - 8) / 8 items {i32 value, i16 decimals, 2
// bytes the caller's} from byte 8.
constexpr int kMacroRangeHeader = 8;
constexpr int kMacroRangeItem = 8;

// ---- alarm messages ------------------------------------------------------------------
// Record of cnc_rdalmmsg3 (268 bytes): i32 number, i16 type, i16 axis, i16
// (not used here), i16 message length, 256 bytes of text. The older
// cnc_rdalmmsg2 record (76 bytes) has the same five numbers and 64 bytes.
constexpr std::size_t kAlarmMsg3Size = 268;
constexpr std::size_t kAlarmMsg2Size = 76;
constexpr std::size_t kAlarmMsgHeader = 12;
constexpr std::size_t kAlarmMsgLengthOffset = 10;
constexpr std::size_t kAlarmMsg2Text = 64;
// The most alarm messages one read of the CNC returns.
constexpr int kAlarmMsgMost = 50;

// Copies one 76-byte record into a 268-byte one: the five numbers, and the
// message length's worth of text (0..64 bytes); the rest of the text is left.
void alarm_msg2_to_msg3(const void* msg2, void* msg3);

// ---- plain wrappers ---------------------------------------------------------------------

int call_cnc_rdspload(int number, void* rec);
int call_pmc_select_pmc_unit(int unit);
int call_pmc_get_current_pmc_unit(std::int32_t* unit);
int call_cnc_getfigure(int kind, void* count, void* first, void* second);
int call_cnc_acts2(int spindle, void* rec);
int call_cnc_toolnum(int a, int b, void* rec);
int call_cnc_t2info(int a, int b, void* rec);
int call_cnc_t1info(int a, int b, void* rec);
int call_cnc_rd2radius(int a, int b, void* rec);
int call_cnc_rd1radius(int a, int b, void* rec);
int call_cnc_rd2length(int a, int b, void* rec);
int call_cnc_rd1length(int a, int b, void* rec);
int call_cnc_rdcount(int a, void* rec);
int call_cnc_rdlife(int a, void* rec);
int call_cnc_rdntool(int a, void* rec);
int call_cnc_rdgrpid(int a, void* rec);
int call_cnc_rdngrp(void* rec);
int call_cnc_wrpmacro(std::int32_t number, std::int32_t value, int decimals);
int call_cnc_rdpmacror(std::int32_t first, std::int32_t last, int length, void* rec);
int call_cnc_rdopmsg3(int type, void* count, void* rec);
int call_cnc_wrset(int length, const void* rec);
int call_cnc_wrtofs(int number, int type, int length, std::int32_t value);
int call_cnc_loadtorq(int a, int b, int length, void* rec);
int call_cnc_diagnoss(int number, int axis, int length, void* rec);
int call_cnc_rdpitchr(int first, int last, int length, void* rec);
int call_cnc_rdset(int number, int axis, int length, void* rec);
int call_cnc_rdzofs(int a, int b, int length, void* rec);
int call_cnc_rdtofs(int a, int b, int length, void* rec);
int call_cnc_adcnv(int type, int number, void* rec);
int call_cnc_accdecdly(int axis, int length, void* rec);
int call_cnc_srvdelay(int axis, int length, void* rec);
int call_cnc_skip(int axis, int length, void* rec);
int call_cnc_distance(int axis, int length, void* rec);
int call_cnc_relative(int axis, int length, void* rec);
int call_cnc_machine(int axis, int length, void* rec);
int call_cnc_absolute(int axis, int length, void* rec);
// Second entries of relative and absolute (the QV functions "relative2" and
// "absolute2").
int call_cnc_relative2(int axis, int length, void* rec);
int call_cnc_absolute2(int axis, int length, void* rec);
int call_cnc_wrparam(int length, const void* rec);
int call_cnc_rdparam(int number, int axis, int length, void* rec);

// The codes of the CNC for a number (item, axis, group, decimal count) and
// for a length it does not take: the plain wrappers give them for a value
// that does not fit the platform's 16-bit argument, without calling it.
constexpr int kCncLengthCode = 2;
constexpr int kCncNumberCode = 3;

// ---- wrappers with more behaviour -----------------------------------------------------

// Selects the path; a path no 16-bit word holds is refused with
// kCncNumberCode, never passed on wrapped onto another path.
int call_cnc_setpath(int path);

// Current path and path count through 16-bit cells, sign-extended.
int call_cnc_getpath(int* current, int* count);
// Length (in: the buffer's, out: the text's; copied back as 0..65535) and
// block number (sign-extended) through 16-bit cells.
int call_cnc_rdexecprog(int* length, int* block_number, char* text);
// PMC range transfers with unit selection: an address type of 1000 or more
// selects unit type div 1000 for the transfer (when it is not current) and
// restores the previous unit; the platform sees type mod 1000. A read adds
// the thousands back to the block's type on success; a write always leaves
// the block's type as it was.
int call_pmc_rdpmcrng(int type, int data_type, int first, int last, int length, void* block);
int call_pmc_wrpmcrng(int length, void* block);
// The PMC's codes for an address outside its areas and for an area (type
// code) it does not have.
constexpr int kPmcAddressCode = 3;
constexpr int kPmcTypeCode = 4;
// Fills the head of a write block for the bytes first..last of the type
// code: 0, or kPmcTypeCode for a type code and kPmcAddressCode for an
// address the head's 16-bit fields cannot hold (the head is left alone), so
// that no write lands on another unit, area or address cut to 16 bits.
int pmc_block_head(PmcBlockHeader* head, std::int64_t type, int data_type, std::int64_t first,
                   std::int64_t last);
// The platform's list of the area of an address type (0..13, with the PMC
// unit as thousands, selected as for the transfers): the platform's code, or
// the unit selection's; the row count is kept to 0..kPmcInfoRowsMax.
int call_pmc_rdpmcinfo(int type, PmcInfoList* list);
// call_cnc_rdparam repeated without pause while it answers -1 (busy) and no
// more than 125 ticks have passed since the first try; the last result.
int rdparam_retry(int number, int axis, int length, void* rec);
constexpr std::uint32_t kRdparamRetryTicks = 125;
// A CNC call (a write of CNC data, or rdparam_retry's read) repeated while it
// answers -1 (busy) and fewer than 126 ticks have passed since the first try,
// a tick's wait between tries; the last result. The call is passed by
// reference, never copied, so the retry allocates nothing.
int cnc_busy_retry_with(int (*call)(void* context), void* context);
template <class Call>
int cnc_busy_retry(Call&& call) {
  return cnc_busy_retry_with(
      [](void* context) -> int {
        return (*static_cast<std::remove_reference_t<Call>*>(context))();
      },
      const_cast<void*>(static_cast<const void*>(&call)));
}

// ---- CNC parameter records -------------------------------------------------------------
// f_cnc_rdparam, f_cnc_wrparam, f_cnc_rdset and f_cnc_diagnoss take the record
// {i16 number, i16 axis, data}, little-endian; for one item the data is a
// byte (a record of 5 bytes) or a 16-bit word (6 bytes). The typed readers
// below read axis 0 of the current path and leave *value alone unless the
// result is 0.
constexpr int kCncRecordData = 4;  // offset of the data
constexpr int kCncByteRecord = 5;
constexpr int kCncWordRecord = 6;

int cnc_param_byte(int number, std::uint8_t* value);
// cnc_param_byte through rdparam_retry.
int cnc_param_byte_retry(int number, std::uint8_t* value);
int cnc_param_word(int number, std::int16_t* value);
// Writes a byte parameter of axis 0.
int cnc_param_byte_write(int number, std::uint8_t value);

// One custom macro variable as a pair into rec (on result 0).
int call_cnc_rdmacror2(std::int32_t number, int ignored, MacroRecord* rec);
// Writes one custom macro variable given as a pair (a decimal count past 16
// bits: kCncNumberCode, nothing written).
int call_cnc_wrmacror2(std::int32_t number, int ignored, std::int32_t value, int decimals);
// (length - 8) / 8 variables from first into the range record.
int call_cnc_rdmacror2_range(std::int32_t first, int ignored, int length, void* rec);
// Alarm messages into 268-byte records: f_cnc_rdalmmsg3 when the platform
// offers it, else (or when it answers 1 or -7) f_cnc_rdalmmsg2 converted.
// count (in: records wanted, out: records read) must not be null.
int call_cnc_rdalmmsg3(int type, std::int16_t* count, void* records);
// f_crt_chgdspsize when the platform offers it; 0 when it does not.
int call_crt_chgdspsize(int size);
// f_os_getmemstatus when the platform offers it; 0 when it does not.
int call_os_getmemstatus(int kind);
// Hands the display to the CNC screen and waits until the CNC screen reports
// itself: 0 shown, 1 time-out (more than 625 ticks); then 8 ticks more.
int call_crt_cncscrn(std::int32_t code);
constexpr std::uint32_t kCncScreenTimeoutTicks = 625;
constexpr std::int32_t kCncScreenSettleTicks = 8;
// f_crt_setuserskey (group, mode, def) only when enable is 1; else 0.
int call_crt_setuserskey(int enable, int group, int mode, const tovi_userskey* def);
// f_crt_setuserscrn (count, codes) only when enable is 1, with the caller's
// list restored afterwards; else 0.
int call_crt_setuserscrn(int enable, int count, std::int32_t* codes);
// A byte of fixed information: 17 for 0x500400 (CNC model), 0 for 0x50118A
// (touch panel), 32 for 0x500E60 (software); null for any other code. The
// bytes may be written by their readers.
std::uint8_t* call_get_info_addr(std::int32_t code, int ignored);
constexpr std::int32_t kInfoCncModel = 0x500400;
// The CNC model byte of this controller; the power-on sets CncModel on it.
constexpr std::uint8_t kInfoCncModelByte = 17;
constexpr std::int32_t kInfoTouchPanel = 0x50118A;
constexpr std::uint8_t kInfoTouchPanelByte = 0;
constexpr std::int32_t kInfoSoftware = 0x500E60;
constexpr std::uint8_t kInfoSoftwareByte = 32;
// No platform call on this controller; 0.
int call_gr_mode_notify(int on);
int call_user_scrn_state();
int call_archive_open_hook();

// Forgets the bound optional functions (the next call looks each up again).
void call_layer_unbind();

// The platform functions looked up again at their next call, the fixed
// information bytes back at their values.
void call_layer_reset();

#endif
