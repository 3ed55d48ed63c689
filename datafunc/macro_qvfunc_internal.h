// macro_qvfunc_internal.h - what the macro, indirect and copyval functions
// share: the reader frame they run in, the notified frame, the busy retry of
// CNC writes and the bodies the indirect functions and copyval call.
#ifndef QV_DATAFUNC_MACRO_QVFUNC_INTERNAL_H
#define QV_DATAFUNC_MACRO_QVFUNC_INTERNAL_H

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "base/byte_order.h"
#include "datafunc/cnc_qvfunc.h"
#include "datafunc/qvfunc_table.h"
#include "datafunc/reader_frame.h"

// ---- shared helpers ----

// Calls a row's function with these arguments (the task index 0 where the
// row takes one): its integer result.
std::int32_t call_row(QvFunc function, std::initializer_list<std::int32_t> values);

// P-code range record of f_cnc_rdpmacror: {i32 first, i32 last, 4 bytes,
// then {i32 mantissa, i32 decimals} per variable}; one variable is 20 bytes.
constexpr int kPcodeRangeHeader = 12;
constexpr int kPcodeRecordLength = 20;
// Reads P-code variable number: 0 with its pair, else the platform's code.
int pcode_read(std::int32_t number, std::int32_t* mantissa, std::int32_t* decimals);

// Room for a formatted argument text of the traces.
constexpr int kQvArgTextSize = 96;

// A CNC write repeated while it answers -1 (busy) and fewer than 126 ticks
// have passed since the first try, waiting one tick between tries: the last
// answer.
int cnc_write_retry_call(int (*write)(const void* context), const void* context);
template <typename Write>
int cnc_write_retry(Write&& write) {
  return cnc_write_retry_call(
      [](const void* c) { return (*static_cast<const Write*>(c))(); }, &write);
}

// Ends a notified call: delivers rc to the result word (0 too) and, when it
// was not delivered and rc is not 0, shows "Ret=rc name" with the argument
// text (the indirect caller's name while one is set); sets qvfunc_err_flag
// for rc other than 0. Returns rc.
int notified_finish(int rc, std::int32_t result_type, std::int32_t result_address,
                    const char* name, const char* args);

// mantissa / 10^decimals cut toward zero into *out: 0, or 5 when it lies
// outside -2147483647..2147483647.
int int32_overflow_check(std::int32_t mantissa, std::int32_t decimals, std::int32_t* out);

// ---- bodies ----

// "wrmacro": 0, or -32767 after a failure (delivered or shown).
std::int32_t wrmacro_body(std::int32_t number, std::int32_t mantissa, std::int32_t decimals,
                          std::int32_t result_type, std::int32_t result_address,
                          std::int32_t path);
// The notified P-code write: 0, or -32767 after a failure.
std::int32_t pcode_write_notified(std::int32_t number, std::int32_t mantissa,
                                  std::int32_t decimals, std::int32_t result_type,
                                  std::int32_t result_address, std::int32_t path);


// ---- the indirect blocks ----

// Reads the block of count elements (sizes: bytes of each element of a PMC
// block) of kind code kind (1xx PMC area xx, 2xx custom macro, 3xx P-code
// variables) from address on into values: 0; 100 another kind; 101 more than
// 10 elements; 104 the read failed (its box was shown). A block length the
// CNC or PMC refuses stops the runtime.
int read_indirect_block(std::int32_t kind, std::int32_t address, std::int32_t* values,
                        const int* sizes, int count);
// Shows the indirect error box of codes 100 to 103 for the trace text; other
// codes show nothing.
void qvfunc_indirect_error(const char* text, int code);
// indirect_enabled is declared in datafunc/reader_frame.h.

// ---- field variants: the value with its own decimal count ----
// Each reads like its row (arguments as the row's slots) and gives the
// mantissa and decimal count; on failure -2147483647 and -32767 (the indirect
// variants leave both as they were). The row's result comes back.
std::int32_t rdpmacro_field(const QvFuncArgs* args, std::int32_t* mantissa,
                            std::int16_t* decimals);
std::int32_t rdmacro_field(const QvFuncArgs* args, std::int32_t* mantissa,
                           std::int16_t* decimals);
std::int32_t idrdmac_field(const QvFuncArgs* args, std::int32_t* mantissa,
                           std::int16_t* decimals);
std::int32_t idrdpmac2_field(const QvFuncArgs* args, std::int32_t* mantissa,
                             std::int16_t* decimals);

#endif
