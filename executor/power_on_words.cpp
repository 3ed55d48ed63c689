// power_on_words.cpp - the words that the power-on sequence decides for the
// rest of the runtime and those the application's other tasks exchange with
// it, the background task's status and the count of the CNC paths.
#include "executor/power_on_words_internal.h"

#include <cstring>

#include "base/alloc.h"
#include "base/call_layer.h"
#include "base/helpers.h"
#include "tovi.h"

// ---- constants ----

// The parameter read on each path to count the paths.
constexpr int kParamPathCheck = 0;

// The start-up status and the driver version text (as the definition below
// gives it) before power-on sets them.
constexpr Back1Status kBack1PowerOn = {kBack1NotReady, 0, -2};
constexpr char kDriverVerPowerOn[] = "00.0";

// ---- exported words ----

std::int16_t vga_on_xga = 0;
std::uint8_t user_scrn_polled = 0;
std::uint8_t pcinfo_watch = 0;
std::uint8_t* touch_panel_info = nullptr;
std::uint8_t* software_info = nullptr;

volatile Back1Status Back1Stat = kBack1PowerOn;
volatile std::uint8_t drmReqInitSram = 0;
volatile std::int32_t drmTask3Stat = 0;
char QVDriver_Ver[kQvDriverVerSize] = "00.0";

std::int32_t init_scrn = 0;
std::int32_t CncModel = 0;
std::int32_t CNCSeries = 0;
std::int32_t CNCModelNumber = 0;
std::int32_t mainTaskInitEnd = 0;
std::uint8_t MyPageNumber[4] = {};

char cnc_mt_type[3] = {};
char startup_name[kScreenNameSize] = {};
char* user_scrn_names = nullptr;
char* user_scrn_labels = nullptr;

// ---- public functions ----

void power_on_words_reset() {
  vga_on_xga = 0;
  user_scrn_polled = 0;
  pcinfo_watch = 0;
  touch_panel_info = nullptr;
  software_info = nullptr;
  Back1Stat.status = kBack1PowerOn.status;
  Back1Stat.error1 = kBack1PowerOn.error1;
  Back1Stat.error2 = kBack1PowerOn.error2;
  drmReqInitSram = 0;
  drmTask3Stat = 0;
  copy_text(QVDriver_Ver, sizeof QVDriver_Ver, kDriverVerPowerOn);
  init_scrn = 0;
  CncModel = 0;
  CNCSeries = 0;
  CNCModelNumber = 0;
  mainTaskInitEnd = 0;
  std::memset(MyPageNumber, 0, sizeof MyPageNumber);
  std::memset(cnc_mt_type, 0, sizeof cnc_mt_type);
  startup_name[0] = '\0';
  free_and_clear(user_scrn_names, user_scrn_labels);
}

void GetBack1Error(Back1Status* out) {
  out->status = Back1Stat.status;
  out->error1 = Back1Stat.error1;
  out->error2 = Back1Stat.error2;
}

std::int32_t count_cnc_paths() {
  int current = 0;
  int max_path = 0;
  if (call_cnc_getpath(&current, &max_path) != 0) return 0;
  std::int32_t count = 0;
  for (int path = 1; path <= max_path; ++path) {
    call_cnc_setpath(path);
    std::uint8_t unused = 0;
    if (cnc_param_byte(kParamPathCheck, &unused) != 0) break;
    count = path;
  }
  call_cnc_setpath(current);
  return count;
}
