// tovi_sim/cnc_state.h - simulation control: the running state each CNC path
// reports: positions, spindle speed and feed, load, A/D converter data,
// modal G codes and commanded values, sequence and program numbers, and the
// failure injection by call. Included by tovi_sim.h; see there for the
// conventions.
//
// Everything starts at 0 (G codes empty, commanded values without a value)
// on every path. The runtime reads the current path.
//
// Records the f_ functions fill (little-endian):
//   f_cnc_absolute, f_cnc_machine, f_cnc_relative, f_cnc_distance (axis,
//     length, rec): {i16 axis, i16 0, i32 value...}. Axis 1..axes gives that
//     axis's value (length >= 8); axis -1 every axis of the path (length >=
//     4 + 4 x axes). Another axis: 4; a short length: 2.
//   f_cnc_acts, f_cnc_actf, f_cnc_rdseqnum (rec): {i16 0, i16 0, i32 value}.
//   f_cnc_rdprgnum (rec): {i16 0, i16 0, i32 running program, i32 main program}.
//   f_cnc_loadtorq (kind, axis, length, rec): {i16 axis, i16 kind, i16 load};
//     kind 0..kCncLoadKinds - 1 and axis 1..axes, else 4; length < 6: 2.
//   f_cnc_adcnv (type, number, rec): {i16 number, i16 type, i16 datum};
//     type 0..kCncAdcnvTypes - 1, else 4; number 0..kCncAdcnvNumbers - 1, else 3.
//   f_cnc_rdgcode (type, block, in/out count, rec): records of 12 bytes
//     {i16 type, i16 flag, char code[8]} (one is filled; *count = 1); type
//     0..kCncGcodeTypes - 1 and block 0..2 (previous, active, next), else 4;
//     *count < 1: 2.
//   f_cnc_rdcommand (type, block, in/out count, rec): records of 12 bytes
//     {char address, char 0, i16 flag, i32 value, i32 decimals}; type
//     0..kCncCommandTypes - 1 and block 0..2, else 4; *count < 1: 2.
// A null record or count pointer: 5.
#ifndef TOVI_SIM_CNC_STATE_H
#define TOVI_SIM_CNC_STATE_H

#include <cstdint>
#include <optional>
#include <string>

#include "tovi_sim/fault.h"

namespace tovi_sim {

// ---- positions ----------------------------------------------------------------------

enum class CncPosition { kAbsolute, kMachine, kRelative, kDistance };
// Sets the position of an axis (1 to the path's axis count) on a path (0:
// every path); false for a bad path or axis. The positions are the axis data
// of cnc_data.h (cnc_set_axis_value) under the reader's names.
bool cnc_set_position(int path, CncPosition kind, int axis, std::int32_t value);
std::optional<std::int32_t> cnc_position(int path, CncPosition kind, int axis);

// ---- single running values ------------------------------------------------------------
// The sequence and program numbers are those of the program store
// (tovi_sim/cnc_store.h): a program search changes them too.

enum class CncRunValue {
  kSpindleSpeed,  // f_cnc_acts
  kFeed,          // f_cnc_actf
  kSequence,      // f_cnc_rdseqnum
  kProgram,       // f_cnc_rdprgnum, the running program
  kMainProgram,   // f_cnc_rdprgnum, the main program
};
bool cnc_set_run_value(int path, CncRunValue which, std::int32_t value);  // path 0: every path
std::optional<std::int32_t> cnc_run_value(int path, CncRunValue which);

// ---- load and A/D converter ------------------------------------------------------------

constexpr int kCncLoadKinds = 3;
bool cnc_set_load(int path, int kind, int axis, std::int16_t value);  // path 0: every path
std::optional<std::int16_t> cnc_load(int path, int kind, int axis);

constexpr int kCncAdcnvTypes = 10;
constexpr int kCncAdcnvNumbers = 256;
bool cnc_set_adcnv(int path, int type, int number, std::int16_t value);  // path 0: every path
std::optional<std::int16_t> cnc_adcnv(int path, int type, int number);

// ---- modal data ----------------------------------------------------------------------

constexpr int kCncGcodeTypes = 200;
constexpr int kCncCommandTypes = 30;
constexpr int kCncBlocks = 3;  // 0 previous, 1 active, 2 next

// A G code of a type (group): its text (at most 7 characters) and flag word.
struct CncGcode {
  std::int16_t flag = 0;
  std::string code;
  friend bool operator==(const CncGcode&, const CncGcode&) = default;
};
bool cnc_set_gcode(int path, int type, int block, const CncGcode& g);  // path 0: every path
std::optional<CncGcode> cnc_gcode(int path, int type, int block);

// A commanded value: address letter (by default 'A' + type, '#' from type
// 26 on), flag word, value and decimal places.
struct CncCommand {
  char address = 0;  // 0: the default letter of the type
  std::int16_t flag = 0;
  std::int32_t value = 0;
  std::int32_t decimals = 0;
  friend bool operator==(const CncCommand&, const CncCommand&) = default;
};
bool cnc_set_command(int path, int type, int block, const CncCommand& c);  // path 0: every path
std::optional<CncCommand> cnc_command(int path, int type, int block);
char cnc_command_letter(int type);

// ---- failure injection by call --------------------------------------------------------------

// A call of the runtime of the named function (without "f_cnc_": "absolute",
// "statinfo", "rdgcode", ...) on the path (0: any) answers code instead
// (see FaultAnswer), checked after the call's own argument checks. Covers
// the functions of this header and statinfo, sysinfo and alarm2.
struct CncCallFault : FaultAnswer {
  std::string call;
  int path = 0;
};
// The names a CncCallFault may carry.
bool cnc_fault_call_known(const std::string& call);
void cnc_inject_call(const CncCallFault& fault);

}  // namespace tovi_sim

#endif
