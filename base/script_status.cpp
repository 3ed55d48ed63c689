// script_status.cpp - the exported script status words.
#include "base/script_status.h"

TimerSetting drmTimerSetting = {};
char* mrubyExceptionMsg = nullptr;
