// reader_frame.cpp - path switch, traces and return-code delivery shared by
// the CNC readers.
#include "datafunc/reader_frame.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/call_layer.h"
#include "base/data_field_record.h"
#include "base/error_box.h"
#include "base/executor_services.h"
#include "base/helpers.h"
#include "base/script_status.h"
#include "datafunc/call_text.h"

// Gives CNC readers a scoped path switch, delivery of return codes and error traces. A body builds
// a CncPathScope, checks code(), makes its platform call and lets the destructor put the path
// back. A failure then goes to the error box, with qvfunc_err_flag set, or to the script status
// record. The globals here keep layout hints and a caller's name between calls.
std::int16_t text_layout_flags = 0;
TextSelectedLines text_selected_lines = {0, 0};
std::int32_t qvfunc_caller_named = 0;
char qvfunc_caller_name[kQvCallerNameSize] = {};

void reader_frame_reset() {
  text_layout_flags = 0;
  text_selected_lines = {0, 0};
  qvfunc_caller_named = 0;
  qvfunc_caller_name[0] = '\0';
}

namespace {
constexpr std::size_t kErrTextChars = kErrBoxLineSize - 1;
}  // namespace

CncPathScope::CncPathScope(std::int32_t path, bool switches) {
  if (!switches) return;
  int current = 0;
  int count = 0;
  const int rc = call_cnc_getpath(&current, &count);
  // Stored before the test for path 0, so saved() reports the current path even when no switch is
  // asked for.
  saved_ = static_cast<std::int16_t>(current);
  if (path == 0) return;
  code_ = rc;
  // The full 32-bit path is compared, so 65537 never passes for path 1. When the path is already
  // current, no set call is made and the destructor has nothing to undo.
  if (code_ == 0 && path != saved_) {
    code_ = call_cnc_setpath(path);
    changed_ = code_ == 0;
  }
}

CncPathScope::~CncPathScope() {
  if (changed_) call_cnc_setpath(saved_);
}

int qvfunc_result_to_pmc(std::int32_t code, std::int32_t type_code, std::int32_t address,
                         int task) {
  if (type_code == kQvNoResultPmc) return 1;
  // A type code or word that the 16-bit block cannot carry fails like one
  // outside the PMC's areas (code 4) or addresses (code 3), never wrapped
  // onto another word.
  int rc = 4;
  // The word also takes the byte at address + 1, which must fit 16 bits: 65534 ends at 65535 and
  // passes, while 65535 gives code 3.
  if (type_code >= INT16_MIN && type_code <= INT16_MAX)
    rc = address >= 0 && address < 0xFFFF ? 0 : 3;
  if (rc == 0) {
    PmcBlock<2> block{};
    block.head.type = static_cast<std::int16_t>(type_code);
    block.head.data_type = kPmcDataWord;
    block.head.first = static_cast<std::uint16_t>(address);
    block.head.last = static_cast<std::uint16_t>(address + 1);
    const auto value = static_cast<std::int16_t>(code);
    std::memcpy(block.data, &value, sizeof value);
    rc = call_pmc_wrpmcrng(kPmcBlockWordLength, &block);
  }
  if (rc == 0) return 0;
  // Other tasks get no box and no flag; the returned 1 is their only sign of the failure.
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
  std::snprintf(line1, kErrBoxLineSize, "Ret=%hd %s", static_cast<short>(code),
                name != nullptr ? name : "");
  std::memset(line2, 0, kErrBoxLineSize);
  std::memset(line3, 0, kErrBoxLineSize);
  if (args == nullptr) return;
  copy_text(line2, kErrBoxLineSize, args);
  const std::size_t len = std::strlen(args);
  // With 26 characters a line, a text of 40 puts 26 on line2 and 14 on line3; one of exactly 26
  // leaves line3 empty.
  if (len > kErrTextChars) copy_text(line3, kErrBoxLineSize, args + kErrTextChars);
}

void qvfunc_error_box(std::int32_t code, const char* name, const char* args) {
  qvfunc_error_text(code, name, args, errbox_lines.line[0], errbox_lines.line[1],
                    errbox_lines.line[2]);
  errbox_lines.count = 3;
  show_error_box();
  qvfunc_err_flag = 1;
}

void qvfunc_fail_box(const char* call, int rc, bool show_busy) {
  // Set ahead of the busy test, so a silent busy result still counts as an error.
  qvfunc_err_flag = 1;
  if (rc == -1 && !show_busy) return;
  char code[kErrBoxLineSize];
  std::snprintf(code, sizeof code, "  Return Value= %d", rc);
  show_error_lines(call, code);
}

void qvfunc_store_rc(int rc) {
  ComParm* parm = drmTimerSetting.pComParm;
  if (parm != nullptr) parm->return_code = static_cast<std::int16_t>(rc);
}

const char* qvfunc_trace_name(const char* own) {
  // The caller's name is returned as a pointer into the shared buffer, so its text changes when
  // that buffer is rewritten.
  return qvfunc_caller_named != 0 ? qvfunc_caller_name : own;
}

int current_field_width() {
  const DataField* f = cur_data_field;
  if (f == nullptr) return 0;
  if (f->char_kind == 1 || f->char_kind == 2) return f->size / 2;
  // Integer division drops a partial character: 10 bytes of kind 3 hold 3 characters.
  if (f->char_kind == 3) return f->size / 3;
  return f->size;
}
