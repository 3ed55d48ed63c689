// script_status.cpp - the exported script status words.
#include "base/script_status.h"

#include <cstdio>

#include "base/alloc.h"

// Stores the script status words shared with the host and other tasks, records the latest error
// line with a running count, and restores the power-on state.
TimerSetting drmTimerSetting = {};
char* mrubyExceptionMsg = nullptr;
ScriptAt QvScriptAt[kScriptAtRows] = {{-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}};
char QvScriptErrorText[kScriptErrorTextSize] = {};
std::uint32_t QvScriptErrorCount = 0;

void script_error_report(const char* text) {
  std::snprintf(QvScriptErrorText, kScriptErrorTextSize, "%s", text != nullptr ? text : "");
  ++QvScriptErrorCount;
}

void script_status_reset() {
  // Free before the record is zeroed, since zeroing drops the pointers held here.
  free_and_clear(drmTimerSetting.pComParm, drmTimerSetting.pExeQue);
  drmTimerSetting = {};
  free_and_clear(mrubyExceptionMsg);
  for (ScriptAt& at : QvScriptAt) at = {-1, 0, 0};
  QvScriptErrorText[0] = '\0';
  QvScriptErrorCount = 0;
}
