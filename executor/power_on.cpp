// power_on.cpp - the power-on sequence of task 1 (the words it decides are kept
// by power_on_words.cpp).
//
// The sequence runs once, as a fixed series of phases: console trace,
// runtime words, screen data check and display, settings, PMC image,
// languages, battery-backed memory, parameter table, script data, background
// task, CNC paths and start-up screen, scripts, CNC identity, per-screen
// tables and configuration members, keys and colours. Whatever fails prints
// its message on the text console and stops the runtime on the fatal-error
// screen; only the debug settings file merely warns. While the start-up
// trace is on, each phase is announced on the console.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/alloc.h"
#include "base/call_layer.h"
#include "base/color_members.h"
#include "base/colors.h"
#include "base/container_index.h"
#include "base/def_tables.h"
#include "base/drive_files.h"
#include "base/env_settings.h"
#include "base/graphics.h"
#include "base/helpers.h"
#include "base/linklist.h"
#include "base/mdi_keys.h"
#include "base/memfile.h"
#include "base/mlt_lang.h"
#include "base/noact_table.h"
#include "base/screen_group_rows.h"
#include "base/screen_lists.h"
#include "base/script_status.h"
#include "base/semaphores.h"
#include "base/sram.h"
#include "base/startup_config.h"
#include "base/tsw_records.h"
#include "base/version_texts.h"
#include "datafunc/pmc_image.h"
#include "datafunc/qvfunc_table.h"
#include "datafunc/var_names.h"
#include "executor/change_check_internal.h"
#include "executor/crtconv_names_internal.h"
#include "executor/err_format_internal.h"
#include "executor/fatal_internal.h"
#include "executor/gconv_table_internal.h"
#include "executor/input_pad_internal.h"
#include "executor/name_refs_internal.h"
#include "executor/power_on_internal.h"
#include "executor/screen_tables_internal.h"
#include "executor/touch_input_internal.h"
#include "loaders/crt_reader.h"
#include "loaders/screen_groups.h"
#include "parts/draw_state.h"
#include "script/bytecode.h"
#include "script/debug_settings.h"
#include "script/handlers.h"
#include "script/msgbox.h"
#include "script/runners.h"
#include "script/script_data.h"
#include "script/script_qvfuncs.h"
#include "script/script_values.h"
#include "tovi.h"

namespace {

// ---- display units ----

// The unit types that show the 640 x 480 layout on a 1024 x 768 unit, and
// those on which the runtime polls whether its user screen is shown.
constexpr std::uint16_t kVgaOnXgaMask = 0x1011;
constexpr std::uint16_t kVgaOnXgaUnit = 0x11;
constexpr std::uint16_t kUserScrnPollMask = 0x8A21;
constexpr std::uint16_t kUserScrnPollUnit = 0x8020;
constexpr std::uint16_t kPcinfoWatchBit = 0x01;

// ---- runtime set-up ----

constexpr int kLinkListCapacity = 5;
// The blink signal set once the background task is ready.
constexpr int kBlinkSignal = 0;
constexpr std::int32_t kBlinkSetting = 62;

// ---- CNC parameters ----

constexpr int kParamScreenFlags = 8650;
constexpr std::uint8_t kScreenFlagBits = 0x26;  // must all be set on every path
constexpr int kParamPageNumber = 9920;
constexpr int kParamProgNo8Digit = 11304;
constexpr std::uint8_t kProgNo8DigitBit = 0x08;
constexpr int kParamProgNoWidth = 11317;
constexpr int kParamOpmsgMode = 6301;
constexpr std::uint8_t kOpmsgModeBit = 0x02;
constexpr int kParamOpmsgCount = 6310;

// Operator-message number limits (the default, kOpmsgLimitDefault, is in
// base/loop_records.h): with the mode bit, 100 unless the count parameter
// gives one (at most 4096); without it, 2000 + the count (at most 3000).
constexpr std::int16_t kOpmsgLimitModeBit = 100;
constexpr std::int16_t kOpmsgLimitModeBitMax = 4096;
constexpr int kOpmsgCountBase = 2000;
constexpr int kOpmsgLimitCountMax = 3000;

// ---- CNC identity ----

// The system information records and the places read from them.
constexpr std::size_t kSysInfoSize = 18;
constexpr std::size_t kSysInfoCncType = 4;  // two characters
constexpr std::size_t kSysInfoMtType = 6;   // two characters
constexpr std::size_t kSysInfoExSize = 264;
constexpr std::size_t kSysInfoExModelNumber = 19;  // high byte of the word at +18

// CNCSeries: 30 + d for the type codes "30", "31", "32" and "35"; 1 for "0 ",
// 2 for "PM".
constexpr std::int32_t kSeries30 = 30;
constexpr std::int32_t kSeriesZero = 1;
constexpr std::int32_t kSeriesPm = 2;

// ---- MDI keys ----

// The MDI key bits that get the alternate matrix, in this order, and the
// arguments of the alternate matrix and key repeat calls.
constexpr std::int16_t kAltMatrixKeys[] = {2, 4, 8, 8192, 32, 256, 128};
constexpr std::int16_t kAltMatrixOn = 1;
constexpr std::int16_t kAltMatrixCode = 128;
constexpr std::int16_t kKeyRepeatDelay = 256;
constexpr std::int16_t kKeyRepeatInterval = 32;

// ---- console ----

constexpr std::size_t kDriverPrefix = 4;  // the series prefix ("RK64") of the driver version

}  // namespace

namespace {

// ---- console output ----

// startup_trace of a formatted line.
[[gnu::format(printf, 1, 2)]] void tracef(const char* format, ...) {
  if ((Qvprmcntl[kQvprmStartupTrace] & kStartupTraceOn) == 0) return;
  va_list ap;
  va_start(ap, format);
  err_vprintf(format, ap);
  va_end(ap);
}

void trace_task3(const char* end) {
  tracef("StatusBK1 drmTask3Stat=%06ld%s", static_cast<long>(drmTask3Stat), end);
}

// Prints the message and stops the runtime.
[[noreturn]] void fatal(const char* message) {
  exec_err_print(message);
  exec_fatal_error_screen();
}

// A text of another task, printed with its array as bound.
template <std::size_t N>
void err_print_bounded(const char (&text)[N]) {
  char copy[N + 1];
  copy_text(copy, sizeof copy, text);
  exec_err_print(copy);
}

// The low 16 bits of the geometry words take the new values; the high bits
// stay.
void set_low16(std::int32_t* word, int value) {
  *word = static_cast<std::int32_t>((static_cast<std::uint32_t>(*word) & 0xFFFF0000u) |
                                    (static_cast<std::uint32_t>(value) & 0xFFFFu));
}

void geometry_set(const ScreenGeometry& g) {
  set_low16(&ScreenWidth, g.width);
  set_low16(&ScreenHeight, g.height);
  set_low16(&ScreenCol, g.cols);
  set_low16(&ScreenRow, g.rows);
}

// ---- the background task's verdict on the screen data ----

// Lines of status 200: screen data of the former edition.
constexpr const char* kOldDataLines[] = {
    // "Screen data made with the former Visual Basic edition were found."
    "\x8B\x8CVisual Basic\x94\xC5\x82\xC5\x8D\xEC\x90\xAC\x82\xB3\x82\xEA\x82\xBD\x89\xE6\x96\xCA"
    "\x83"
    "f\x81[\x83^\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB5\x82\xBD\x81"
    "B\n",
    // "The QV driver installed now cannot run them."
    "\x8C\xBB\x8D\xDD\x83"
    "C\x83\x93\x83X\x83g\x81[\x83\x8B\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xE9QV\x83h\x83\x89\x83"
    "C\x83o\x82\xC5\x82\xCD\x81"
    "A\x93\xAE\x8D\xEC\x82\xB3\x82\xB9\x82\xE9\x82\xB1\x82\xC6\x82\xCD\x82\xC5\x82\xAB\x82\xDC\x82"
    "\xB9\x82\xF1\x81"
    "B\n",
    // "Install screen data made with QUVANE Disk(...)."
    "QUVANE Disk(K42C-7730-R204#ZZ11)\x82\xC5\x8D\xEC\x90\xAC\x82\xB3\x82\xEA\x82\xBD\x89\xE6\x96"
    "\xCA\x83"
    "f\x81[\x83^\x82\xF0\n",
    "\x83"
    "C\x83\x93\x83X\x83g\x81[\x83\x8B\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81"
    "B\n",
    "The screen data made by the former Visual Basic version is found\n",
    "so that the current installed QV driver cannot work.\n",
    "Install the screen data made by QUVANE Disk(K42C-7730-R204#ZZ11).\n",
};

// Status 201 or 202: screen data of a newer edition. The driver's series
// prefix (the first four characters of its version) names the driver to
// install.
void newer_data_message() {
  char prefix[kDriverPrefix + 1] = {};
  copy_text(prefix, sizeof prefix, GetDrvVersion());
  // "Screen data of a new QUVANE that the installed QV driver cannot use"
  exec_err_print(
      "\x8C\xBB\x8D\xDD\x83"
      "C\x83\x93\x83X\x83g\x81[\x83\x8B\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xE9QV\x83h\x83\x89\x83"
      "C\x83o\x82\xC5\x8Eg\x97p\x82\xC5\x82\xAB\x82\xC8\x82\xA2\x81"
      "A\x90V\x82\xB5\x82\xA2QUVANE\n");
  exec_err_print("(Edition ");
  err_print_bounded(QVEdition);
  // ") were found."
  exec_err_print(
      ")\x82\xC5\x8D\xEC\x90\xAC\x82\xB3\x82\xEA\x82\xBD\x89\xE6\x96\xCA\x83"
      "f\x81[\x83^\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB5\x82\xBD\x81"
      "B\n");
  // "Install the correct QV driver (... or later)."
  exec_err_print(
      "\x90\xB3\x82\xB5\x82\xA2QV\x83h\x83\x89\x83"
      "C\x83o(");
  exec_err_print(prefix);
  exec_err_print("-");
  err_print_bounded(QVDriver_Ver);
  exec_err_print(
      " \x88\xC8\x8D~)\x82\xF0\x83"
      "C\x83\x93\x83X\x83g\x81[\x83\x8B\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81"
      "B\n");
  exec_err_print("The screen data made by the newer QUVANE(Edition ");
  err_print_bounded(QVEdition);
  exec_err_print(") is found,\n");
  exec_err_print("which cannot be used by the current installed QV driver.\n");
  exec_err_print("Install the correct QV driver(");
  exec_err_print(prefix);
  exec_err_print("-");
  err_print_bounded(QVDriver_Ver);
  exec_err_print(" or later).\n");
}

void back1_error(const Back1Status& st) {
  exec_err_print("BACK1 TASK Error.\n");
  errprint2(st.status);
  errprint2(st.error1);
  errprint2(st.error2);
}

// Status 0 (not ready) and 1 (ready) pass; every other status stops.
void screen_data_check() {
  startup_trace("CHECK     GetBack1Error()\n");
  Back1Status st;
  GetBack1Error(&st);
  if (st.status == kBack1NotReady || st.status == kBack1Ready) {
    startup_trace("NoError   GetBack1Error()\n");
    return;
  }
  if (st.status == kBack1OldData) {
    for (const char* line : kOldDataLines) exec_err_print(line);
  } else if (st.status == kBack1NewerData || st.status == kBack1NewerData2) {
    newer_data_message();
  } else {
    back1_error(st);
  }
  exec_fatal_error_screen();
}

// ---- phases of the sequence ----

// The trace is decided from the battery-backed flags as they are now: the
// wanted bit becomes the on bit.
void trace_start() {
  std::uint8_t& flags = Qvprmcntl[kQvprmStartupTrace];
  flags = static_cast<std::uint8_t>((flags & ~kStartupTraceOn) |
                                    ((flags & kStartupTraceWanted) != 0 ? kStartupTraceOn : 0));
  startup_trace("START-----QUVANE(POWER-ON)\n");
  trace_task3("\n");
}

// Takes the display and the MDI keys from the CNC screens, sets the shared
// request list up and empties the asynchronous script request queue.
void runtime_words_reset() {
  init_scrn = 0;
  ncscrn = 0;
  startup_trace("START     ZELE_mdi_disable2()\n");
  ZELE_mdi_disable2();
  startup_trace("END\n");
  linklist_init(&LinkList, kLinkListCapacity, kLinkListSemaphore);
  task2_param_inf.first = nullptr;
  task2_param_inf.last = nullptr;
}

// The CNC model and the screen geometry of the display unit.
void display_setup() {
  const std::uint8_t* model = call_get_info_addr(kInfoCncModel, 0);
  if (model != nullptr && *model == kInfoCncModelByte) CncModel = 1;
  screen_geometry_set(f_crt_gettype());
  f_aux_tpl_invalskey(1);
}

// The environment settings and the user-screen table; the start-up
// screen-group name.
const char* settings_read() {
  startup_trace("READ      int_envfile_read()\n");
  std::int32_t* codes = user_scrn_codes;
  char* names = user_scrn_names;
  char* labels = user_scrn_labels;
  const char* start_name = int_envfile_read(&codes, &names, &labels);
  user_scrn_codes = codes;
  user_scrn_names = names;
  user_scrn_labels = labels;
  return start_name;
}

// The PMC area image, then the common settings into a new licence block.
void pmc_image_make() {
  startup_trace("PMC-Init  CreatPMCAreaTable()\n");
  CreatPMCAreaTable();
  CreatPMC_WorkArea();
  CreatPMC_DIOArea();
  startup_trace("PMC-end   CreatPMC_DIOArea()\n");
  gplicense = static_cast<GpLicenseBlock*>(checked_calloc(1, sizeof(GpLicenseBlock)));
  cmn_envfile_read();
}

// The language management member; when it is there, the language selected by
// parameter or PMC signal.
void languages_load() {
  startup_trace("READ      ReadMltLngMg()\n");
  const int r = ReadMltLngMg();
  if (r == 0) {
    set_mlt_lang_flag(1);
  } else if (r == 2) {
    set_mlt_lang_flag(0);
  } else {
    fatal("MLTLNGMG.TXT read error.\n");
  }
  if (MltLangFlag != 1) return;
  int switched = 0;
  const int source = mlt_get_select_source();
  if (source == kMltSelectByParam) {
    switched = mlt_lang_switch_param();
  } else if (source == kMltSelectByPmc) {
    switched = mlt_lang_switch_pmc();
  }
  if (switched == -1) fatal("LANGUAGE FILE read error.\n");
}

// Waits until another task reports the battery-backed memory usable, then
// checks its layout signature.
void battery_memory_open() {
  startup_trace("WAIT      drmReqInitSram==TRUE\n");
  while (drmReqInitSram != 1) {
    trace_task3("\r");
    f_os_wait_tim(0);
  }
  startup_trace("\n");
  startup_trace("\n");
  sram_signature_check();
}

// The "qvprm.ini" settings; they decide whether a large unit shows the
// normal layout.
void parameter_table_make() {
  startup_trace("SET       MakeQVPrmTbl()\n");
  if (MakeQVPrmTbl() != 0) fatal("QV parameter information table make error.\n");
  vga_on_xga = static_cast<std::int16_t>(vga_on_xga_check());
  if (vga_on_xga == 1) geometry_set(kGeometryNormal);
}

// The script status record and the handler lists, all empty.
void script_status_init() {
  auto* parm = static_cast<ComParm*>(checked_calloc(1, sizeof(ComParm)));
  parm->script_number = -1;
  drmTimerSetting.pComParm = parm;
  for (std::int16_t& head : drmTimerSetting.list_heads) head = -1;
  for (HandlerCursor& c : drmTimerSetting.cursors) c = {-1, -1};
  dramQvStatus[1] = 0;  // byte 1 of the exported status starts cleared
}

void script_lists_init() {
  mrubyExceptionMsg = static_cast<char*>(heap_calloc(kMrubyExceptionMsgSize, 1));
  SNumberList = {};
  script_lists_load(kRbScriptList);
  script_lists_load(kTmScriptList);
}

// The script status, the container index, the automatic screen change, the
// script lists and the script data; then tells the other task that the
// battery-backed memory has been taken over.
void script_data_load() {
  script_status_init();
  startup_trace("START     call_aux_from_init()\n");
  call_aux_from_init();
  startup_trace("START     InitAutoChange()\n");
  InitAutoChange();
  script_lists_init();
  f_os_make_sem(kPropChangeSemaphore, 1);
  f_os_make_sem(kAsyncQueueSemaphore, 1);
  if (script_cache_load() != 0) fatal("Script load error.\n");
  drmReqInitSram = 0;
}

// Waits for the background task to become ready; then blink signal 0 gets its
// setting.
void background_task_wait() {
  startup_trace("START     InitCtrlFunction()\n");
  const int r = InitCtrlFunction();
  if (r == 0) {
    blink_sig_set(kBlinkSignal, kBlinkSetting);
    return;
  }
  if (r == -2) {
    exec_err_print("BACK1 TASK not exist.\n");
  } else {
    Back1Status st;
    GetBack1Error(&st);
    back1_error(st);
  }
  err_printf("task3 status = %ld\n", static_cast<long>(drmTask3Stat));
  exec_fatal_error_screen();
}

// Counts the CNC paths and sets the screen flag bits of parameter 8650 on
// each of them.
void paths_setup() {
  startup_trace("SET       Path Information\n");
  cnc_path_count = count_cnc_paths();
  int current = 0;
  int max_path = 0;
  call_cnc_getpath(&current, &max_path);
  for (int path = 1; path <= cnc_path_count; ++path) {
    call_cnc_setpath(path);
    std::uint8_t flags = 0;
    if (cnc_param_byte(kParamScreenFlags, &flags) != 0) fatal("Read error.(PRM8650)\n");
    if ((flags & kScreenFlagBits) != kScreenFlagBits) {
      flags |= kScreenFlagBits;
      if (cnc_param_byte_write(kParamScreenFlags, flags) != 0) {
        fatal("Write error.(PRM8650)\n");
      }
    }
  }
  call_cnc_setpath(current);
}

// The start-up screen-group name and the user screens with their soft keys.
void startup_screen_set(const char* name) {
  pre_CRT = "";
  startup_trace("SET       Start-up SCREEN\n");
  copy_text(ent_CRT, sizeof ent_CRT, name);
  copy_text(startup_name, sizeof startup_name, ent_CRT);
  startup_trace("SET       ZELE_setuserskey()\n");
  ZELE_setuserskey(user_scrn_count, user_scrn_codes, user_scrn_names, user_scrn_labels);
  ZELE_setuserscrn(user_scrn_count, user_scrn_codes);
}

// A faulty debug settings file is a warning only.
void debug_settings_read() {
  int line = 0;
  const int r = debug_settings_load(&line);
  if (r == 0) return;
  // The colons are the full-width character (0x8146); the prompt that
  // follows begins on a new line.
  err_printf(
      "QVDEBUG.TXT File read error \x81"
      "F %d (line\x81"
      "F%d)",
      r, line);
  startup_error_screen(kStartupPromptOnly);
}

// The paths, the start-up screen and user screens, the display unit's
// polling, the palette and the debug settings.
void screens_prepare(const char* start_name) {
  paths_setup();
  startup_screen_set(start_name);
  init_arc_mode();
  user_scrn_poll_init();
  pcinfo_watch_init();
  startup_trace("READ      color_data_read2()\n");
  color_data_read2();
  debug_settings_read();
}

// The script work and the interpreter; a named start-up script gets the
// handler pool and runs once.
void scripts_start() {
  if (drmTimerSetting.startup_script != -1 && drmTimerSetting.pFuncLinkTable == nullptr) {
    fatal("The memory is insufficient.(pFuncLinkTable)\n");
  }
  script_work_init();
  gpmsgbox = static_cast<ScriptMsgBox*>(checked_calloc(1, sizeof(ScriptMsgBox)));
  if (script_state_open(0) != 0) fatal("mruby Initialize Error\n");
  const int n = drmTimerSetting.startup_script;
  if (n != -1) {
    drmTimerSetting.pExeQue =
        static_cast<HandlerEntry*>(checked_calloc(kHandlerPoolRows, sizeof(HandlerEntry)));
    for (int i = 0; i < kHandlerPoolRows; ++i) handler_entry_clear(i);
    f_os_make_sem(kHandlerSemaphore, 1);
    if (script_work_get(0) == nullptr) {
      // Without "QVScript.Dat" no script runs: the member is what is missing.
      char text[kScriptErrorTextSize];
      script_call_without_member_text(n, " at start-up", text, sizeof text);
      script_error_report(text);
    } else if (n < kFirstMrubyScript) {
      run_qv_bytecode(n, 0);
    } else {
      run_mruby_script(n, 0);
    }
  }
  f_os_make_sem(kToolCacheSemaphore, 1);
}

// The CNC series, machine type and model, the page number and the program
// number width.
void cnc_identity_read() {
  std::uint8_t info[kSysInfoSize] = {};
  if (f_cnc_sysinfo(info) != 0) fatal("Read error.(SYSINFO)\n");
  cnc_mt_type[0] = static_cast<char>(info[kSysInfoMtType]);
  cnc_mt_type[1] = static_cast<char>(info[kSysInfoMtType + 1]);
  cnc_mt_type[2] = '\0';
  const char type[2] = {static_cast<char>(info[kSysInfoCncType]),
                        static_cast<char>(info[kSysInfoCncType + 1])};
  cnc_series_set(type);

  std::uint8_t ex[kSysInfoExSize] = {};
  if (f_cnc_sysinfo_ex(ex) != 0) fatal("Read error.(SYSINFO_EX)\n");
  CNCModelNumber = ex[kSysInfoExModelNumber];
  if (CNCSeries >= kSeries30 && CNCModelNumber == 0) CNCModelNumber = 1;

  std::uint8_t page = 0;
  if (cnc_param_byte(kParamPageNumber, &page) != 0) fatal("Read error.(PRM9920)\n");
  MyPageNumber[kMyPageNumberByte] = page;

  std::uint8_t v = 0;
  prog_no_8digit = cnc_param_byte(kParamProgNo8Digit, &v) == 0 ? (v & kProgNo8DigitBit) : 0;
  v = 0;
  prog_no_width = cnc_param_byte(kParamProgNoWidth, &v) == 0 ? v : 0;
}

// The screen count and memory cache table of "SCREEN2.INF", and the
// operator-message number limit.
void screen_list_read() {
  if (screen2_inf_read() != 0) fatal("Memory cache information table make error.\n");
  opmsg_limit_set();
}

template <typename T>
T* table_alloc(std::size_t count, std::size_t element = sizeof(T)) {
  return static_cast<T*>(checked_calloc(count, element));
}

// The per-screen tables, Max_Op_Sc rows each, zeroed.
void screen_tables_alloc() {
  startup_trace("MAKE      Memory Area for Screens\n");
  const int n = Max_Op_Sc > 0 ? Max_Op_Sc : 0;
  const auto count = static_cast<std::size_t>(n);
  DynFlg = table_alloc<std::uint8_t>(count);
  SWwatch = table_alloc<std::uint8_t>(count, kSwWatchBytes);
  set_swwatch_addr(SWwatch, n, &op_scrn);
  free_var_buffers();
  ScreenFlg = table_alloc<std::int32_t>(count);
  ScreenList = table_alloc<ScreenListRow>(count);
  crt_lists_alloc(n);
  alloc_def_tables(n);
  key_limit = table_alloc<FieldPartRec*>(count);
  scrn_name = table_alloc<char[kScreenNameSize]>(count);
  Cache = table_alloc<std::uint8_t>(count);
  const std::uint8_t keep = Qvprmcntl[kQvprmNoCache] != 0 ? 0 : 1;
  for (std::size_t i = 0; i < count; ++i) {
    Cache[i] = keep;
    ScreenList[i].load_language = kScreenListNoLanguage;
  }
  for (int level = 0; level < kPopupLevels; ++level) {
    for (std::int16_t& s : popup_member_scrn[level]) s = -1;
    popup_member_cnt[level] = 0;
  }
  fld_tables_alloc(n);
  tsw_list = table_alloc<TswListRow>(count);
}

// The screen groups, automatic change, colour, pattern and no-action members,
// the screen-number conversion and the screen name table.
void config_members_read() {
  if (screen_inf_read() != 0) fatal("Multi display information table make error.\n");
  if (autochg_read() != 0) fatal("Auto change screen table make error.\n");
  if (chgcolor_read() != 0) fatal("Change color table make error.\n");
  if (rngcolor_read() != 0) fatal("Range color table make error.\n");
  gconv_table_build();
  touch_panel_info = call_get_info_addr(kInfoTouchPanel, 0);
  software_info = call_get_info_addr(kInfoSoftware, 0);
  if (pat_data_read() != 0) fatal("Pattern data read error.\n");
  const std::int32_t r = noacttbl_read();
  if (r != 0) {
    exec_err_print("No Action information table make error.\n");
    errprint2(r);
    exec_fatal_error_screen();
  }
  startup_trace("MAKE      MakeScreenNameTbl()\n");
  MakeScreenNameTbl();
  if (QvNameRefsCheck != 0) screen_name_refs_check();
}

// The alternate matrix of the MDI keys and the key repeat; then the standard
// colours and the input-pad labels.
void keys_and_colors_set() {
  startup_trace("MAKE      aux_mdi_altmatrix\n");
  for (std::int16_t key : kAltMatrixKeys) f_aux_mdi_altmatrix(kAltMatrixOn, key, kAltMatrixCode);
  f_aux_mdi_repeat(kKeyRepeatDelay, kKeyRepeatInterval);
  startup_trace("END       aux_mdi_repeat()\n");
  std_color_indices();
  pad_labels_init();
}

// The last trace lines; the console escape is printed always. The main loop
// follows.
void power_on_finish() {
  trace_task3("\n");
  startup_trace("END  -----QUVANE(POWER-ON)->>On Start-up screen");
  exec_err_print("\x1b[>5h");
  console_mode = 0;
  mainTaskInitEnd = 1;
}

}  // namespace

// ---- public functions ----

void startup_trace(const char* text) {
  if ((Qvprmcntl[kQvprmStartupTrace] & kStartupTraceOn) != 0) exec_err_print(text);
}

int InitCtrlFunction() {
  const std::uint32_t start = f_clock();
  for (;;) {
    trace_task3("\r");
    const std::int32_t status = Back1Stat.status;
    if (status != kBack1NotReady) {
      if (status != kBack1Ready) return -1;
      startup_trace("\n");
      return 0;
    }
    if (f_clock() - start > kBack1WaitTicks) return -2;
    f_os_wait_tim(0);
  }
}

int vga_on_xga_check() {
  if ((Qvprmcntl[kQvprmDisplay] & kQvprmVgaOnXga) == 0) return 0;
  if (disp_type_code != kDispTypeA && disp_type_code != kDispTypeB) return 0;
  return (f_crt_gettype() & kVgaOnXgaMask) == kVgaOnXgaUnit ? 1 : 0;
}

void user_scrn_poll_init() {
  user_scrn_polled = (f_crt_gettype() & kUserScrnPollMask) == kUserScrnPollUnit ? 1 : 0;
  if (user_scrn_polled != 0) wait_user_scrn();
}

void pcinfo_watch_init() { pcinfo_watch = (f_crt_pcinfo() & kPcinfoWatchBit) != 0 ? 1 : 0; }

int script_work_init() {
  if (memfile_open("QVScript.Dat", "rb") == 0) return 1;
  memfile_close();
  script_work_set(static_cast<ScriptWork*>(checked_calloc(1, sizeof(ScriptWork))), 0);
  qvs_stack_alloc(0);
  funclist_dat_read();
  if (drmTimerSetting.startup_script != -1) copy_funclist_kinds();
  return 1;
}

void InitAutoChange() {
  AutoChgCntl& c = dramAutoChgCntl;
  c.enabled = 0;
  c.handshake = 0;
  for (int i : {kAutoChgRequest, kAutoChgAck, kAutoChgScreenNo}) {
    if (c.sig[i].type == kPmcSignalNone) return;
  }
  c.enabled = 1;
  if (Qvprmcntl[kQvprmAutoChgHandshake] > 0 && user_scrn_count == 1 && user_scrn_codes != nullptr) {
    c.user_screen = user_scrn_codes[0];
    c.busy = 0;
    c.handshake = 1;
  }
}

void screen_geometry_set(std::uint16_t unit_type) {
  if ((unit_type & kUnitTypeLarge) != 0) {
    geometry_set(kGeometryLarge);
  } else if ((unit_type & kUnitTypeNormal) != 0) {
    geometry_set(kGeometryNormal);
  } else {
    ScreenGeometry small = kGeometrySmall;
    if ((unit_type & kUnitTypeTallText) != 0) small.rows = kGeometrySmallTallRows;
    geometry_set(small);
  }
}

// The series codes are the controller's: "30", "31", "32" and "35" for the
// series 30 + d, "0 " and "PM" for the two smaller series.
void cnc_series_set(const char type[2]) {
  if (type[0] == '3' && (type[1] == '0' || type[1] == '1' || type[1] == '2' || type[1] == '5')) {
    CNCSeries = kSeries30 + (type[1] - '0');
  } else if (type[0] == '0' && type[1] == ' ') {
    CNCSeries = kSeriesZero;
  } else if (type[0] == 'P' && type[1] == 'M') {
    CNCSeries = kSeriesPm;
  }
}

void opmsg_limit_set() {
  opmsg_number_limit = kOpmsgLimitDefault;
  bool bit = false;
  std::uint8_t mode = 0;
  if (cnc_param_byte(kParamOpmsgMode, &mode) == 0 && (mode & kOpmsgModeBit) != 0) {
    bit = true;
    opmsg_number_limit = kOpmsgLimitModeBit;
  }
  std::int16_t v = 0;
  if (cnc_param_word(kParamOpmsgCount, &v) != 0 || v == 0) return;
  if (bit) {
    opmsg_number_limit = v > kOpmsgLimitModeBitMax ? kOpmsgLimitModeBitMax : v;
  } else {
    const int limit = v + kOpmsgCountBase;
    opmsg_number_limit =
        static_cast<std::int16_t>(limit > kOpmsgLimitCountMax ? kOpmsgLimitCountMax : limit);
  }
}

void power_on_sequence() {
  trace_start();
  drive_temps_remove();
  runtime_words_reset();
  screen_data_check();
  display_setup();
  const char* start_name = settings_read();
  pmc_image_make();
  languages_load();
  battery_memory_open();
  parameter_table_make();
  script_data_load();
  background_task_wait();
  screens_prepare(start_name);
  scripts_start();
  cnc_identity_read();
  screen_list_read();
  screen_tables_alloc();
  config_members_read();
  keys_and_colors_set();
  power_on_finish();
}

