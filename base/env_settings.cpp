// env_settings.cpp - the environment settings members.
#include "base/env_settings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/alloc.h"
#include "base/archive.h"
#include "base/compressed_internal.h"
#include "base/console.h"
#include "base/data_notes.h"
#include "base/helpers.h"
#include "base/line_scan.h"
#include "base/numbers.h"
#include "base/memfile.h"
#include "base/signals.h"
#include "tovi.h"

std::int16_t pmc_model_code = 0;
std::int32_t disp_type_code = 0;
std::uint8_t mlt_used = 0;
std::int32_t user_scrn_count = 0;

PmcSignalDesc action_info_sig[2] = {{kPmcSignalNone, 0, 0}, {kPmcSignalNone, 0, 0}};
PmcSignalDesc intenv_sig3 = {kPmcSignalNone, 0, 0};
ScrnInhibitSig scrn_inhibit_sig = {kPmcSignalNone, 0, 0};

namespace {

// The options and the CNC screen record before the settings are read.
constexpr IntEnvOpt kIntEnvOptPowerOn = {0, 0, 0, 0, 255, -1, -1, 0, 0, 0};
constexpr CncScreenInfoRec kCncScreenInfoPowerOn = {1, 0, {0, 0}, 0};

}  // namespace

IntEnvOpt intenv_opt = kIntEnvOptPowerOn;

CncScreenInfoRec CncScreenInfo = kCncScreenInfoPowerOn;

GpLicenseBlock* gplicense = nullptr;

// The PMC model names of the controller maker (neutral designations); only the
// code 3 row changes the behaviour.
const PmcModelRow pmc_model_table[kPmcModelRows] = {
    {"PMC-0", 0}, {"PMC-1", 0}, {"PMC-2", 0}, {"PMC-3", 1}, {"PMC-4", 1},
    {"PMC-5", 1}, {"PMC-6", 2}, {"PMC-7", 3}, {"PMC-8", 4}, {"PMC-9", 5},
};

const DispTypeRow disp_type_table[kDispTypeRows] = {
    {"DSP-A", kDispTypeA}, {"DSP-B", kDispTypeB}, {"XGA", kDispTypeXga}};

namespace {

constexpr char kMltUsedKey[] = "MLT_USED";

// The start-up screen name of line 2.
char startup_screen[kMemberLineSize];

// Reads the lines of the member open on channel 0, counting them. A line
// longer than the buffer arrives in pieces of kMemberLineSize - 1 characters,
// each taken as a line of its own. Once a line is missing every later read
// fails too.
class EnvLines {
 public:
  explicit EnvLines(const char* member) : member_(member) {}
  bool next(char* buf) {
    if (ended_) return false;
    if (memfile_gets(buf, kMemberLineSize) == nullptr) {
      ended_ = true;
      return false;
    }
    ++line_;
    return true;
  }
  // Reads count lines and drops them; false when the member ends first.
  bool skip(std::int64_t count) {
    char line[kMemberLineSize];
    for (std::int64_t i = 0; i < count; ++i) {
      if (!next(line)) return false;
    }
    return true;
  }
  const char* member() const { return member_; }
  // The number of the line read last (1 for the first).
  std::int32_t line() const { return line_; }

 private:
  const char* member_;
  std::int32_t line_ = 0;
  bool ended_ = false;
};

// The number a text starts with after blanks, clamped to 32 bits; 0 without
// one.
std::int32_t text_number(const char* text) {
  std::int32_t v = 0;
  LineScan(text).number_saturated(&v);
  return v;
}

// A configured signal whose count bytes from its address on do not lie in the
// controller's PMC area of its type is taken as not configured, and the
// console names its line: no later address sum can leave the PMC.
void signal_area_check(PmcSignalDesc* sig, std::int64_t count, const EnvLines& in) {
  if (sig->type == kPmcSignalNone || pmc_area_holds(sig->type, sig->address, count)) return;
  sig->type = kPmcSignalNone;
  char text[kMemberLineSize + 80];
  std::snprintf(text, sizeof text, "WARNING : PMC address outside the PMC area (F-name:%s Line:%ld).\n",
                in.member(), static_cast<long>(in.line()));
  err_print(text);
}

// A number of the line that its field cannot hold ends the line's reading
// (the fields from it on keep their values); the host is told which line.
void note_refused(const LineScan& s, const EnvLines& in) {
  if (!s.refused()) return;
  data_note("%s line %ld: a number does not fit its field; the values from it on are not read",
            in.member(), static_cast<long>(in.line()));
}

// "%d %d %d": PMC type, byte address, bit; the fields that do not match keep
// their values.
void scan_signal(const char* line, PmcSignalDesc* sig, const EnvLines& in) {
  LineScan s(line);
  if (s.number_narrowed(&sig->type) && s.number_narrowed(&sig->address)) s.number_narrowed(&sig->bit);
  note_refused(s, in);
}

// A PMC bit line: scan_signal, with the byte checked against the PMC area.
void scan_bit_signal(const char* line, PmcSignalDesc* sig, const EnvLines& in) {
  scan_signal(line, sig, in);
  signal_area_check(sig, 1, in);
}

// "%d %d": type and address of a PMC word area of the automatic screen change,
// with its first word checked against the PMC area.
void scan_words(const char* line, PmcSignalDesc* sig, const EnvLines& in) {
  LineScan s(line);
  if (s.number_narrowed(&sig->type)) s.number_narrowed(&sig->address);
  note_refused(s, in);
  signal_area_check(sig, 2, in);
}

// The MDI/touch signal counts its bit from the byte address on: the address
// moves by bit div 8 and the bit becomes bit mod 8 (both with the bit's sign).
// A folded address beyond the PMC's byte addresses becomes -1, outside every
// area. A signal that is not configured keeps its numbers as they were read:
// nothing uses them.
void fold_bit(PmcSignalDesc* sig) {
  if (sig->type == kPmcSignalNone) return;
  const std::int64_t address = static_cast<std::int64_t>(sig->address) + sig->bit / 8;
  sig->bit %= 8;
  sig->address = pmc_bytes_fit(address, 1) ? static_cast<std::int32_t>(address) : -1;
}

// The MDI/touch signal line: folded, then checked against the PMC area.
void scan_mdi_signal(const char* line, const EnvLines& in) {
  scan_signal(line, &MDITouchSignal, in);
  fold_bit(&MDITouchSignal);
  signal_area_check(&MDITouchSignal, 1, in);
}

// Whether v fits a byte field, read as signed or unsigned (-1 is 255).
bool fits_byte(std::int64_t v) { return fits<std::uint8_t>(v) || fits<std::int8_t>(v); }

// The ten "%hd" of the option line, each stored in its option's width; the
// values from the first one that does not match or does not fit its width
// keep theirs (one that does not fit is noted for the host).
void scan_options(const char* line, const EnvLines& in) {
  LineScan s(line);
  std::int16_t v[kIntEnvOpts] = {};
  IntEnvOpt& o = intenv_opt;
  std::uint8_t* const bytes[kIntEnvOpts] = {&o.opt1, &o.opt2, &o.opt3, &o.opt4, &o.opt5,
                                            nullptr, nullptr, nullptr, &o.opt9, &o.opt10};
  std::int16_t* const words[kIntEnvOpts] = {nullptr, nullptr, nullptr, nullptr, nullptr,
                                            &o.opt6, &o.opt7, &o.opt8, nullptr, nullptr};
  int n = 0;
  while (n < kIntEnvOpts && s.number_narrowed(&v[n]) && (bytes[n] == nullptr || fits_byte(v[n])))
    ++n;
  if (s.refused() || (n < kIntEnvOpts && s.fields() > n)) {
    data_note("%s line %ld: option %d does not fit its field; the options from it on are not read",
              in.member(), static_cast<long>(in.line()), n + 1);
  }
  for (int i = 0; i < n; ++i) {
    if (bytes[i] != nullptr) *bytes[i] = static_cast<std::uint8_t>(v[i]);
    if (words[i] != nullptr) *words[i] = v[i];
  }
}

// "%hd %hd %s": the name after the two numbers; empty when they are not
// there. The numbers are not used: any number is read over, whatever its
// width, so that the name is read after it.
std::int32_t scan_disp_type(const char* line) {
  LineScan s(line);
  std::int64_t unused = 0;
  char name[kMemberLineSize] = "";
  if (s.number(&unused) && s.number(&unused)) s.word(name, sizeof name);
  return disp_type_lookup(name);
}

// The user-screen tables of count n and their 3 n lines.
bool read_user_screens(EnvLines& in, std::int32_t n, std::int32_t** codes, char** names,
                       char** labels) {
  const auto rows = static_cast<std::size_t>(n);
  auto* code_table = static_cast<std::int32_t*>(checked_calloc(rows + 1, sizeof(std::int32_t)));
  auto* name_table = static_cast<char*>(checked_calloc(rows, kUserScrnTextSize));
  auto* label_table = static_cast<char*>(checked_calloc(rows, kUserScrnTextSize));
  user_scrn_count = n;
  *codes = code_table;
  *names = name_table;
  *labels = label_table;
  char line[kMemberLineSize];
  for (std::size_t i = 0; i < rows; ++i) {
    if (!in.next(line)) return false;
    std::uint32_t code = 0;
    if (LineScan(line).hex_narrowed(&code, kUserScrnCodeDigits)) {
      code_table[i] = static_cast<std::int32_t>(code);
    }
    if (!in.next(line)) return false;
    cut_newline(line);
    copy_text(name_table + i * kUserScrnTextSize, kUserScrnTextSize, line);
    if (!in.next(line)) return false;
    cut_newline(line);
    copy_text(label_table + i * kUserScrnTextSize, kUserScrnTextSize, line);
  }
  return true;
}

// "QVintenv.dat", open on channel 0; stops at the first missing line.
void read_intenv(std::int32_t** codes, char** names, char** labels) {
  EnvLines in(kIntEnvMember);
  char line[kMemberLineSize];

  if (!in.next(line)) return;
  cut_newline(line);
  intenv_pmc_model(line);

  if (!in.next(line)) return;
  cut_newline(line);
  copy_text(startup_screen, sizeof startup_screen, intenv_key_text(line));

  if (!in.next(line)) return;
  cut_newline(line);
  if (!intenv_mlt_used(line)) {
    data_note("%s line %ld: the multi-language switch does not fit a byte; it is not read", in.member(),
              static_cast<long>(in.line()));
  }

  if (!in.next(line)) return;
  cut_newline(line);
  // A negative count counts as no user screen.
  const std::int32_t n = std::max<std::int32_t>(intenv_key_int(line), 0);
  if (!read_user_screens(in, n, codes, names, labels)) return;

  if (!in.next(line)) return;
  scan_words(line, &autochg_sig[kAutoChgScreenNo], in);
  if (!in.next(line)) return;
  scan_words(line, &autochg_sig[kAutoChgResponse], in);

  PmcSignalDesc* const signals[] = {
      &autochg_sig[kAutoChgRequest],      &autochg_sig[kAutoChgAck],
      &autochg_sig[kAutoChgKeyMode],      &action_info_sig[kActionInfoMode],
      &action_info_sig[kActionInfoTouch], &intenv_sig3,
  };
  for (PmcSignalDesc* sig : signals) {
    if (!in.next(line)) return;
    scan_bit_signal(line, sig, in);
  }

  // Two lines not used ("%hd" the second), then an unused line before the
  // option line.
  if (!in.skip(3)) return;
  if (!in.next(line)) return;
  scan_options(line, in);

  if (!in.skip(6)) return;
  if (!in.next(line)) return;
  scan_bit_signal(line, &autochg_sig[kAutoChgReady], in);

  if (!in.next(line)) return;
  if (text_number(line) != 0) {
    pfnZCmpFunc = zip_inflate_entry;
    pfnZBmpFunc = zip_load_bitmap;
  }

  if (!in.skip(1)) return;
  MDITouchSignal = {kPmcSignalNone, 0, 0};
  if (!in.next(line)) return;
  scan_mdi_signal(line, in);

  if (!in.skip(2)) return;
  if (!in.next(line)) return;
  disp_type_code = scan_disp_type(line);

  if (!in.next(line)) return;
  std::int32_t v = 0;
  // The path count and the request flag keep the low 8 bits of their number.
  LineScan paths(line);
  if (paths.number_narrowed(&v)) CncScreenInfo.path_count = static_cast<std::uint8_t>(v);
  note_refused(paths, in);

  if (!in.next(line)) return;
  LineScan s(line);
  if (s.number_narrowed(&v)) {
    CncScreenInfo.request = static_cast<std::uint8_t>(v);
    s.number_narrowed(&CncScreenInfo.value);
  }
  note_refused(s, in);
}

// "QVintev2.dat", open on channel 0.
void read_intev2() {
  EnvLines in(kIntEnv2Member);
  char line[kMemberLineSize];

  if (!in.next(line)) return;
  LineScan s(line);
  if (s.number_narrowed(&scrn_inhibit_sig.type) && s.number_narrowed(&scrn_inhibit_sig.address)) {
    s.number_narrowed(&scrn_inhibit_sig.threshold);
  }
  note_refused(s, in);
  if (scrn_inhibit_sig.type != kPmcSignalNone) {
    PmcSignalDesc byte{scrn_inhibit_sig.type, scrn_inhibit_sig.address, 0};
    signal_area_check(&byte, 1, in);
    scrn_inhibit_sig.type = byte.type;
  }

  if (!in.next(line)) return;
  if (MDITouchSignal.type == kPmcSignalNone) scan_mdi_signal(line, in);

  // A count of lines kept for later additions, read and not used.
  if (!in.next(line)) return;
  std::int64_t count = 0;
  LineScan(line).number(&count);
  in.skip(count);
}

// Reads one member with reader; a missing member leaves everything as it was.
template <typename Reader>
void read_member(const char* member, Reader reader) {
  if (memfile_open(member, "r") != 0) reader();
  memfile_close();
}

}  // namespace

const char* int_envfile_read(std::int32_t** codes, char** names, char** labels) {
  for (int i = 0; i < kAutoChgSignals; ++i) autochg_sig[i] = {kPmcSignalNone, 0, 0};
  startup_screen[0] = '\0';
  disp_type_code = 0;
  read_member(kIntEnvMember, [&] { read_intenv(codes, names, labels); });
  read_member(kIntEnv2Member, [] { read_intev2(); });
  return startup_screen;
}

void cmn_envfile_read() {
  if (gplicense == nullptr) return;
  read_member(kCmnEnvMember, [] {
    EnvLines in(kCmnEnvMember);
    char line[kMemberLineSize];
    if (!in.next(line)) return;
    LineScan s(line);
    std::int16_t* const fields[] = {&gplicense->trigger_key, &gplicense->presses_needed,
                                    &gplicense->text_x,      &gplicense->text_y,
                                    &gplicense->text_color,  &gplicense->back_color};
    for (std::int16_t* f : fields) {
      if (!s.number_narrowed(f)) break;
    }
    note_refused(s, in);
  });
}

std::int32_t disp_type_lookup(const char* name) {
  for (const DispTypeRow& row : disp_type_table) {
    if (std::strcmp(name, row.name) == 0) return row.value;
  }
  return 0;
}

const char* intenv_key_text(const char* line) {
  const char* eq = std::strchr(line, '=');
  return eq != nullptr ? eq + 1 : line + std::strlen(line);
}

std::int32_t intenv_key_int(const char* line) { return text_number(intenv_key_text(line)); }

bool intenv_mlt_used(const char* line) {
  if (std::strncmp(line, kMltUsedKey, sizeof kMltUsedKey - 1) != 0) return true;
  const std::int32_t v = intenv_key_int(line);
  // A number past a byte is refused, never cut onto another switch value.
  if (!fits_byte(v)) return false;
  mlt_used = static_cast<std::uint8_t>(v);
  return true;
}

void intenv_pmc_model(const char* line) {
  const char* name = intenv_key_text(line);
  std::int32_t code = -1;
  for (const PmcModelRow& row : pmc_model_table) {
    if (std::strcmp(name, row.name) == 0) {
      code = row.code;
      break;
    }
  }
  pmc_model_code = code == kPmcModelLargeCode ? 1 : 0;
}

void illegal_data_warning(const char* member, std::int32_t line) {
  char text[kMemberLineSize + 64];
  std::snprintf(text, sizeof text, "WARNING : Illegal data (F-name:%s Line:%ld).\n",
                member != nullptr ? member : "", static_cast<long>(line));
  err_print(text);
  for (;;) {
    if (f_aux_tpl_read(nullptr) != 0) break;
    if (f_kbhit() != 0 && f_getch() != 0) break;
    f_os_wait_tim(0);
  }
  warning_answered();
}

void env_settings_reset() {
  pmc_model_code = 0;
  disp_type_code = 0;
  mlt_used = 0;
  user_scrn_count = 0;
  for (PmcSignalDesc& sig : action_info_sig) sig = {kPmcSignalNone, 0, 0};
  intenv_sig3 = {kPmcSignalNone, 0, 0};
  scrn_inhibit_sig = {kPmcSignalNone, 0, 0};
  intenv_opt = kIntEnvOptPowerOn;
  CncScreenInfo = kCncScreenInfoPowerOn;
  free_and_clear(gplicense);
  startup_screen[0] = '\0';
}
