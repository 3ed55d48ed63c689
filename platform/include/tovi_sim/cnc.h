// tovi_sim/cnc.h - simulation control: CNC paths, parameters, settings, diagnosis, macro and P-code
// variables, system information. Included by tovi_sim.h; see there for the conventions.
//
// The CNC has paths 1..n (1 at power-on, the current one) with their axes.
// Each path holds its own parameters, settings, diagnosis data, custom macro
// variables, P-code variables and status. The runtime reaches the current
// path; the functions here name the path (1..n; where said, 0 means every
// path), pass no sync point and bypass failure injection.
//
// Codes of the f_cnc_ functions: 0; 2 length or count; 3 no such number or
// variable (P-code range first > last too); 4 axis does not fit the item, or
// a bad type argument; 5 value out of range on a write, or a null record
// pointer; 11 no such path; -1 busy (injected); injected codes.
#ifndef TOVI_SIM_CNC_H
#define TOVI_SIM_CNC_H

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tovi_sim/cnc_data.h"
#include "tovi_sim/cnc_store.h"
#include "tovi_sim/fault.h"

namespace tovi_sim {

constexpr int kCncMaxPaths = 15;
constexpr int kCncMaxAxes = 32;  // per path
constexpr int kCncDefaultAxes = 3;

// Sets the number of paths (1..kCncMaxPaths); paths that remain keep their
// data, new paths start with the default variable numbers, kCncDefaultAxes
// axes and, while cnc_use_factory_items is on, the factory items (else no
// items). The current path falls back to 1 when it goes.
bool cnc_set_paths(int count, std::string* error = nullptr);
// Axes of a path (path 0: every path), 1..kCncMaxAxes.
bool cnc_set_axes(int path, int axes, std::string* error = nullptr);
int cnc_path_count();
int cnc_current_path();
int cnc_axes(int path);  // 0 for no such path

// ---- parameters, settings, diagnosis ---------------------------------------------

// The kinds of CNC data; a fault names one (tovi_sim/cnc_data.h and
// cnc_store.h hold the kinds after kPcode; a fault's numbers in cnc_data.h: the offset, axis, pitch,
// spindle, life group (rdgrpid: the tool), tool, clock kind or 0 for the
// program memory).
enum class CncData {
  kParameter,
  kSetting,
  kDiagnosis,
  kMacro,
  kPcode,
  kToolOffset,
  kWorkOffset,
  kAxisData,
  kPitch,
  kSpindle,
  kToolLife,
  kToolManagement,
  kProgramInfo,
  kClock,
  kProgram,
  kMessage,
  kOverlap,
  kFigure,
  kAlarm,
  kDirectory,
};

// Data types, numbered as the attribute word of the information records.
enum class CncType { kBit = 0, kByte = 1, kWord = 2, kLong = 3, kReal = 4 };

// One parameter, setting or diagnosis number. The record (tovi.h) carries
// it in the width the caller asks for: an integer item comes in 1, 2 or 4
// bytes (truncated) or as {value, decimals 0} in 8; a real item only as
// {mantissa, decimals}. Axis 0 reaches an item that is not per axis, n its
// axis n, -1 every axis of the path at once (items in the type's own width:
// bit and byte 1, word 2, long 4, real 8; slots past the path's axes read 0).
// Value ranges: bit 0..255 (eight bits), byte -128..127, word -32768..32767,
// long and real (the mantissa) 32-bit, narrowed further by min and max.
struct CncItem {
  int number = 0;  // 0..32767
  CncType type = CncType::kByte;
  bool per_axis = false;
  // values[0] alone, or one per axis (axis n at n - 1; axes past the end
  // read 0); reals: mantissas in `decimals`.
  std::vector<std::int32_t> values;
  int decimals = 0;  // reals: 0..9
  std::optional<std::int32_t> min;
  std::optional<std::int32_t> max;
};

// Checks an item without storing it: false with a reason for a bad number,
// value or decimal count.
bool cnc_check_item(const CncItem& item, std::string* error = nullptr);
// Adds or replaces an item of a table (kParameter, kSetting, kDiagnosis);
// path 0: every path. False with a reason for a bad table or path, or what
// cnc_check_item refuses.
bool cnc_define(CncData table, int path, const CncItem& item, std::string* error = nullptr);
// Removes an item of a table (path 0: every path); false for a bad table or
// path, or when the item does not exist.
bool cnc_remove(CncData table, int path, int number);
std::optional<CncItem> cnc_item(CncData table, int path, int number);
// Value of one axis (0 for an item not per axis); reals: the mantissa.
// False when the item or axis does not exist or the value is out of range.
bool cnc_set_value(CncData table, int path, int number, int axis, std::int32_t value);
std::optional<std::int32_t> cnc_value(CncData table, int path, int number, int axis);

// ---- the factory items ----------------------------------------------------------

// Every parameter and diagnosis number the runtime reads, with the value a
// controller has as it leaves the factory (0 where no other value is
// natural): path presence (parameter 0), axis names (1020: X, Y, Z), program
// numbers, operator messages, screen flags, page number, path name, language
// (parameter 3281 and diagnosis 43, both English).
struct CncFactoryItem {
  CncData table;
  CncItem item;
};
const std::vector<CncFactoryItem>& cnc_factory_items();
// On: every path gets the factory items it does not hold yet, and so does
// every path cnc_set_paths adds later (a working controller, as the task
// host sets it up). Off (after reset(), for tests that define what they
// read): new paths start without items.
void cnc_use_factory_items(bool on);

// ---- custom macro and P-code variables ---------------------------------------------

struct CncRange {
  std::int32_t first = 0;
  std::int32_t last = 0;
};
// Default numbers of existing variables.
const std::vector<CncRange>& cnc_default_macro_numbers();  // 1-33, 100-199, 500-999
const std::vector<CncRange>& cnc_default_pcode_numbers();  // 10000-19999

// The vacant value of a custom macro variable: a double with all 64 bits set.
double cnc_vacant();
bool cnc_is_vacant(double v);

// Which variables exist (path 0: every path); values of variables that no
// longer exist are dropped. Every variable starts vacant.
void cnc_set_macro_numbers(int path, const std::vector<CncRange>& ranges);
// False for a missing path or variable, or a value that is neither finite
// nor the vacant value.
bool cnc_set_macro(int path, std::int32_t number, double value);
// The value (cnc_vacant() when vacant); none when the variable does not exist.
std::optional<double> cnc_macro(int path, std::int32_t number);

// A P-code variable as the CNC keeps it: mantissa and decimal count 0..9;
// {0, -1} is vacant.
struct CncPcode {
  std::int32_t mantissa = 0;
  std::int32_t decimals = -1;
  friend bool operator==(const CncPcode&, const CncPcode&) = default;
};
void cnc_set_pcode_numbers(int path, const std::vector<CncRange>& ranges);
bool cnc_set_pcode(int path, std::int32_t number, CncPcode value);
std::optional<CncPcode> cnc_pcode(int path, std::int32_t number);

// ---- system information and status ---------------------------------------------------

// Record of f_cnc_sysinfo: texts are cut or padded with blanks to their
// widths; its axes field is the current path's axis count as two digits.
// f_cnc_sysinfo_ex gives ex_words with the high byte of word 9 replaced by
// model, then fifteen zeroed records.
struct CncSysInfo {
  std::int16_t addinfo = 0;
  std::int16_t max_axes = kCncMaxAxes;
  std::string cnc_type = "31";   // 2 characters
  std::string mt_type = " M";    // 2 characters: machine type, second one M or T
  std::string series = "Q001";   // 4 characters
  std::string version = "01.0";  // 4 characters
  std::uint8_t model = 0;
  std::array<std::int16_t, 10> ex_words{};
};
void cnc_set_sysinfo(const CncSysInfo& info);
CncSysInfo cnc_sysinfo();

// Record of f_cnc_statinfo (18 bytes, one 16-bit word each, in this order).
struct CncStatus {
  std::int16_t handle_retrace = 0;  // +0
  std::int16_t tm_mode = 0;         // +2
  std::int16_t mode = 0;            // +4 operation mode
  std::int16_t run = 0;             // +6 automatic run state
  std::int16_t motion = 0;          // +8
  std::int16_t mstb = 0;            // +10 M/S/T/B finish state
  std::int16_t emergency = 0;       // +12
  std::int16_t alarm = 0;           // +14
  std::int16_t edit = 0;            // +16 nonzero: CNC function keys are not taken
};
bool cnc_set_status(int path, const CncStatus& status);  // path 0: every path
CncStatus cnc_status(int path);

// ---- failure injection -------------------------------------------------------------------

// A call of the runtime on data of the kind whose number (parameter,
// setting, diagnosis or variable number; any number of a range) lies in
// [first, last] answers code instead (see FaultAnswer). Checked after the
// number is found.
struct CncFault : FaultAnswer {
  CncData data = CncData::kParameter;
  int path = 0;  // 0: any path
  std::int32_t first = 0;
  std::int32_t last = 0x7FFFFFFF;
};
void cnc_inject(const CncFault& fault);
void cnc_clear_faults();

// ---- write log -------------------------------------------------------------------------

// One change the runtime made with an f_cnc_ function: the function, the
// path current at the call and what the change names: the numbers
// first..last (variables, parameter or setting, offset, tool, group,
// magazine or program numbers; a whole table 0..0), or the program, folder
// or file name for the calls that take one; and what was written, for the
// writes of data: the axis and values of a parameter or setting, the bit
// patterns of macro values, a P-code variable's mantissa and decimals, an
// offset's type and value, the clock's three fields, or the bytes of the
// record of a tool, tool life or tool management write (empty for the
// others).
struct CncWrite {
  std::uint32_t tick = 0;
  std::string function;
  int path = 0;
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::string name;
  std::vector<std::int64_t> values;
};
// The log keeps the newest 100000 changes, within 16 MiB of names and
// values. When older ones were dropped, its first entry says so: function
// kCncWritesDropped, first = how many were dropped, tick = the tick of the
// last of them.
std::vector<CncWrite> cnc_write_log();
void cnc_clear_write_log();
inline constexpr char kCncWritesDropped[] = "(older writes dropped)";
// "tick 12 path 1 f_cnc_wrmacror2 500..509" (or the name in place of the
// numbers); the entry of the dropped ones "tick 12 (older writes dropped) 40".
std::string describe_cnc_write(const CncWrite& w);

}  // namespace tovi_sim

#endif
