// env_settings.h - the environment settings read from the members
// "QVintenv.dat", "QVintev2.dat" and "qvcmnenv.dat".
//
// The design tool writes the settings as plain text lines in a fixed order; a
// line's meaning is given by its position. The power-on sequence reads each
// member once; a missing member or line leaves its settings at their defaults
// (and so do all lines after a missing one), a malformed number leaves its
// target as it was. Task 1 only.
#ifndef QV_BASE_ENV_SETTINGS_H
#define QV_BASE_ENV_SETTINGS_H

#include <cstddef>
#include <cstdint>

#include "base/autochg.h"
#include "base/export.h"
#include "base/signals.h"

// ---- members and line buffer ----

inline constexpr char kIntEnvMember[] = "QVintenv.dat";
inline constexpr char kIntEnv2Member[] = "QVintev2.dat";
inline constexpr char kCmnEnvMember[] = "qvcmnenv.dat";

// ---- PMC model and display type ----

// 1 when line 1 names the PMC model whose table code is 3, else 0.
extern std::int16_t pmc_model_code;
constexpr int kPmcModelRows = 10;
constexpr std::int32_t kPmcModelLargeCode = 3;
struct PmcModelRow {
  const char* name;
  std::int32_t code;
};
extern const PmcModelRow pmc_model_table[kPmcModelRows];

// 1, 2 or 3 for the display-type names of the display table, 0 for any other
// name or a missing line.
extern std::int32_t disp_type_code;
constexpr int kDispTypeRows = 3;
// The codes of the display table's rows "DSP-A", "DSP-B" and "XGA".
constexpr std::int32_t kDispTypeA = 1;
constexpr std::int32_t kDispTypeB = 2;
constexpr std::int32_t kDispTypeXga = 3;
struct DispTypeRow {
  const char* name;
  std::int32_t value;
};
extern const DispTypeRow disp_type_table[kDispTypeRows];

// 1-3 for a name of the display table (exact comparison), 0 otherwise.
std::int32_t disp_type_lookup(const char* name);

// ---- soft keys and user screens ----

// Multi-language switch of the soft-key labels.
extern std::uint8_t mlt_used;
// Number of user screens; left as it was when the count line is missing.
extern std::int32_t user_scrn_count;
// Bytes of a row of the user-screen name and label tables (63 characters and
// the NUL).
constexpr std::size_t kUserScrnTextSize = 64;
// Hexadecimal digits of a user-screen code line.
constexpr int kUserScrnCodeDigits = 4;

// ---- PMC signals ----

// The six automatic-change signals (AutoChgSignal order): the rows of
// dramAutoChgCntl. The words rows (screen number, response) use type and
// address only.
inline PmcSignalDesc* const autochg_sig = dramAutoChgCntl.sig;

// Signals of the part action information window.
enum ActionInfoSignal : int { kActionInfoMode = 0, kActionInfoTouch = 1 };
extern PmcSignalDesc action_info_sig[2];

// The press-feedback bit, set around popups and key input; type -1 while not
// configured.
extern PmcSignalDesc intenv_sig3;

// The screen-change inhibit signal: a PMC byte and its threshold.
struct ScrnInhibitSig {
  std::int32_t type;  // -1 not configured
  std::int32_t address;
  std::int32_t threshold;
};
extern ScrnInhibitSig scrn_inhibit_sig;

// ---- options ----

// The ten values of the option line, opt1 to opt10 in file order.
struct IntEnvOpt {
  std::uint8_t opt1;  // not used
  std::uint8_t opt2;  // 1: the large display layout
  std::uint8_t opt3;  // 1: opt4 replaces a list row's own colour
  std::uint8_t opt4;  // that colour
  std::uint8_t opt5;  // not used
  std::int16_t opt6;  // key codes of the cursor focus movement, -1 none
  std::int16_t opt7;
  std::int16_t opt8;
  std::uint8_t opt9;   // keyboard type of the touch input key table
  std::uint8_t opt10;  // press key code of the screen loop and key input
};
extern IntEnvOpt intenv_opt;
constexpr int kIntEnvOpts = 10;

// ---- CNC screen information ----

struct CncScreenInfoRec {
  std::uint8_t path_count;  // CNC paths of the screen data
  std::uint8_t request;     // 1: a start request waits in value
  std::uint8_t pad[2];
  std::int32_t value;
};
static_assert(sizeof(CncScreenInfoRec) == 8);
static_assert(offsetof(CncScreenInfoRec, request) == 1);
static_assert(offsetof(CncScreenInfoRec, value) == 4);
extern "C" QV_EXPORT CncScreenInfoRec CncScreenInfo;

// ---- licence-notice key detector ----

// The block of the licence-notice key detector (24 bytes), allocated zeroed
// by the power-on sequence; "qvcmnenv.dat" fills the trigger key, the presses
// needed and the place and colours of the confirmation text.
struct GpLicenseBlock {
  std::int16_t last_key;        // key read last by the screen loop, 0 consumed
  std::int16_t trigger_key;     // low byte compared
  std::int16_t press_count;     // presses counted in the current window
  std::int16_t presses_needed;  // presses that make the sequence
  std::int16_t text_x;
  std::int16_t text_y;
  std::int16_t text_color;
  std::int16_t back_color;
  std::int32_t triggered;     // 1 once the key sequence was recognised
  std::int32_t window_start;  // tick of the window's first press, 0 none
};
static_assert(sizeof(GpLicenseBlock) == 24);
static_assert(offsetof(GpLicenseBlock, triggered) == 16);
extern GpLicenseBlock* gplicense;

// ---- readers ----

// Reads "QVintenv.dat" and then "QVintev2.dat" (also when the first is
// missing). When the user-screen count line is present, *codes gets a zeroed
// table of count + 1 codes and *names and *labels tables of count rows of
// kUserScrnTextSize bytes (checked allocation, kept for the life of the
// runtime); otherwise the three are left as they were. Returns the start-up
// screen name (empty when missing), kept in a buffer of this module.
const char* int_envfile_read(std::int32_t** codes, char** names, char** labels);
// Reads "qvcmnenv.dat" into gplicense (nothing while it is null).
void cmn_envfile_read();

// Line helpers. The text after the first "=" of line (empty without one).
const char* intenv_key_text(const char* line);
// The number it starts with after blanks (clamped to 32 bits; 0 without one).
std::int32_t intenv_key_int(const char* line);
// mlt_used = the number, only when line begins with "MLT_USED"; false (and
// mlt_used kept) when the number does not fit a byte.
bool intenv_mlt_used(const char* line);
// pmc_model_code = 1 when the text after "=" names the model of table code 3
// (exact comparison), else 0.
void intenv_pmc_model(const char* line);

// Prints "WARNING : Illegal data (F-name:<member> Line:<line>).\n" on the text
// console, then waits for a touch or a nonzero key; once answered, the
// screen comes back (warning_answered, base/console.h).
void illegal_data_warning(const char* member, std::int32_t line);

// The settings as before they are read, the licence block freed.
void env_settings_reset();

#endif
