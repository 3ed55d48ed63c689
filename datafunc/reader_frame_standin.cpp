// reader_frame_standin.cpp - the shared reader frame as the PMC functions
// need it.
#include <cstdio>
#include <cstring>

#include "base/call_layer.h"
#include "base/error_box.h"
#include "datafunc/call_text.h"
#include "datafunc/reader_frame.h"

// Supplies a reduced frame in which entering and leaving a CNC path make no platform call, while
// result delivery still writes to the PMC and reports failures. The error text is only laid out
// here; showing it is left to the caller.
std::int32_t qvfunc_caller_named = 0;
char qvfunc_caller_name[64] = {};

// Reports 0 as the saved path whatever path is asked for, and leaving ignores that value.
void enter_cnc_path(std::int32_t, std::int16_t* saved) { *saved = 0; }
void leave_cnc_path(std::int32_t, std::int16_t) {}

int qvfunc_result_to_pmc(std::int32_t code, std::int32_t type_code, std::int32_t address,
                         int task) {
  if (type_code == 99) return 1;
  PmcBlock<2> b{};
  b.head.type = static_cast<std::int16_t>(type_code);
  b.head.data_type = kPmcDataWord;
  b.head.first = static_cast<std::uint16_t>(address);
  // Last is inclusive, so a word at address 100 covers bytes 100 and 101.
  b.head.last = static_cast<std::uint16_t>(address + 1);
  const std::int16_t v = static_cast<std::int16_t>(code);
  std::memcpy(b.data, &v, 2);
  const int rc = call_pmc_wrpmcrng(kPmcBlockWordLength, &b);
  if (rc == 0) return 0;
  if (task == 0) {
    char l2[kErrBoxLineSize];
    char l3[kErrBoxLineSize];
    std::snprintf(l2, sizeof l2, "PMC Writing Ret = %d", rc);
    std::snprintf(l3, sizeof l3, "pmc=%d, address=%ld", static_cast<int>(type_code),
                  static_cast<long>(address));
    show_error_lines("QVFunc Result notification", l2, l3);
    qvfunc_err_flag = 1;
  }
  return 1;
}

void qvfunc_error_text(std::int32_t code, const char* name, const char* args, char* line1,
                       char* line2, char* line3) {
  std::snprintf(line1, kErrBoxLineSize, "Ret=%hd %s", static_cast<short>(code), name);
  std::memset(line2, 0, kErrBoxLineSize);
  std::memset(line3, 0, kErrBoxLineSize);
  const std::size_t n = std::strlen(args);
  std::memcpy(line2, args, n < 26 ? n : 26);
  // The cleared buffers supply the terminators that memcpy does not write. Of 60 characters, 26 go
  // to each line and 8 are dropped.
  if (n > 26) std::memcpy(line3, args + 26, n - 26 < 26 ? n - 26 : 26);
}
