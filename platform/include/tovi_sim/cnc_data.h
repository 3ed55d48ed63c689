// tovi_sim/cnc_data.h - simulation control: the CNC's per-path data beside its parameters: axis
// data (positions, skip, servo and acceleration delays), tool and work offsets, pitch error
// data, spindles, tool life groups, tool management records, program memory information, and
// the CNC clock. Included by tovi_sim/cnc.h; the conventions are those of that header (path
// 1..n, 0 where said means every path; no sync point, no failure injection).
//
// Records of the f_cnc_ functions (little-endian):
//   axis data (f_cnc_absolute, _relative, _machine, _distance, _skip, _srvdelay, _accdecdly):
//     {i16 axis, i16 0, i32 value}; axis -1: a value per axis from +4, as many as
//     (length - 4) / 4 (axes past the path's read 0). Axis 0 or past the path's axes: 4;
//     length below 8: 2.
//   tool offset (f_cnc_rdtofs, f_cnc_wrtofs): {i16 number, i16 type, i32 value}, length 8;
//     number 1..count (3), type 0..3 (4).
//   work offset (f_cnc_rdzofs): {i16 number, i16 axis, i32 value}, length 8; number
//     0..count (3), axis 1..axes (4).
//   pitch error (f_cnc_rdpitchr): {i16 first, i16 last, i16 0, i8 values...}; numbers
//     0..count - 1, first <= last (3); length at least 6 + the count of numbers (2).
//   spindle (f_cnc_rdspload): {i16 spindle, i16 0, i16 load}; (f_cnc_acts2): {i16 spindle,
//     i16 0, i32 speed}; spindle 1..spindles (4).
//   tool life (f_cnc_rdngrp, _rdntool, _rdlife, _rdcount, _rdgrpid, _toolnum, _t1info,
//     _t2info, _rd1length, _rd2length, _rd1radius, _rd2radius): {i16 a, i16 b, i32 datum};
//     a group 1..groups (3), b a tool of the group 1..tools (3); rdgrpid: a is a tool
//     number, the datum the first group that holds it (3 when none).
//   tool management (f_cnc_rdtool_f2): 220-byte records of tools first.., *count in: the
//     records asked (2 when not positive), out: the records read (up to the last tool);
//     first outside 1..tools: 3. (f_cnc_wrtool2): {i16 item, 2 bytes, data at +4 in the
//     item's width}; tool outside 1..tools: 3, item unknown: 4. (f_cnc_deltool): clears
//     *count records from a tool (zeroes), *count out: the records cleared.
//   program memory (f_cnc_rdproginfo): type 0 (4), length at least 12 (2): {i16 registered
//     programs, i16 programs that can still be registered, i32 used memory, i32 free memory},
//     zeroes to the length (at most 16 bytes are written).
//   clock (f_cnc_settimer): {i16 kind (0 date, 1 time), 2 bytes, i16 year | hour, i16 month
//     | minute, i16 day | second}; kind 2 or more: 4; a date outside 1987..2037 or a time
//     that does not exist: 5.
#ifndef TOVI_SIM_CNC_DATA_H
#define TOVI_SIM_CNC_DATA_H

#include <cstdint>
#include <optional>
#include <vector>

namespace tovi_sim {

// ---- axis data ------------------------------------------------------------------------

enum class CncAxisData {
  kAbsolute,
  kRelative,
  kMachine,
  kDistance,
  kSkip,
  kServoDelay,
  kAccDecDelay,
};
constexpr int kCncAxisDataKinds = 7;

// Axis 1..the path's axes; false for a missing path or axis.
bool cnc_set_axis_value(CncAxisData kind, int path, int axis, std::int32_t value);
std::optional<std::int32_t> cnc_axis_value(CncAxisData kind, int path, int axis);

// ---- tool and work offsets --------------------------------------------------------------

constexpr int kCncToolOffsetTypes = 4;  // types 0..3
constexpr int kCncDefaultToolOffsets = 64;
constexpr int kCncDefaultWorkOffsets = 6;  // numbers 0 (external) to 6
constexpr int kCncMaxOffsets = 32767;

// Offset numbers that exist (tool: 1..count, work: 0..count); values of
// numbers that go are dropped. Path 0: every path. False for a bad count or path.
bool cnc_set_tool_offset_count(int path, int count);
bool cnc_set_work_offset_count(int path, int count);
bool cnc_set_tool_offset(int path, int number, int type, std::int32_t value);
std::optional<std::int32_t> cnc_tool_offset(int path, int number, int type);
bool cnc_set_work_offset(int path, int number, int axis, std::int32_t value);
std::optional<std::int32_t> cnc_work_offset(int path, int number, int axis);

// ---- pitch error and spindles ------------------------------------------------------------

constexpr int kCncDefaultPitchNumbers = 1024;  // numbers 0..1023
constexpr int kCncMaxSpindles = 8;

bool cnc_set_pitch_count(int path, int count);  // 0..32767 numbers
bool cnc_set_pitch(int path, int number, std::int8_t value);
std::optional<std::int8_t> cnc_pitch(int path, int number);

bool cnc_set_spindles(int path, int count);  // 1..kCncMaxSpindles (default 1)
bool cnc_set_spindle_load(int path, int spindle, std::int16_t load);
bool cnc_set_spindle_speed(int path, int spindle, std::int32_t speed);
std::optional<std::int16_t> cnc_spindle_load(int path, int spindle);
std::optional<std::int32_t> cnc_spindle_speed(int path, int spindle);

// ---- tool life -------------------------------------------------------------------------

struct CncLifeTool {
  std::int32_t number = 0;   // toolnum
  std::int32_t length1 = 0;  // rd1length
  std::int32_t length2 = 0;  // rd2length
  std::int32_t radius1 = 0;  // rd1radius
  std::int32_t radius2 = 0;  // rd2radius
  std::int32_t info1 = 0;    // t1info
  std::int32_t info2 = 0;    // t2info
};
struct CncLifeGroup {
  std::int32_t life = 0;   // rdlife
  std::int32_t count = 0;  // rdcount
  std::vector<CncLifeTool> tools;
  std::int32_t in_use = 0;      // order (1..) of the tool in use, 0 none
  std::int32_t count_type = 0;  // 0 uses, 1 minutes
};
// Groups 1..n of the path (path 0: every path).
bool cnc_set_life_groups(int path, const std::vector<CncLifeGroup>& groups);
std::vector<CncLifeGroup> cnc_life_groups(int path);

// ---- tool management ----------------------------------------------------------------------

constexpr int kCncToolRecordSize = 220;
constexpr int kCncDefaultTools = 64;
constexpr int kCncMaxTools = 32767;

// Items of a record: 1..4 i32 at 0, 4, 8, 12; 5, 6 u8 at 16, 17; 7 u16 at
// 18; 8, 9 i16 at 20, 22; 10, 11 i32 at 24, 28; 12..18 i16 at 36..48; 19 u8
// at 50; 20..59 i32 at 60 + 4 x (item - 20) (custom data 1..40); 60, 61 i16
// at 32, 34.
struct CncToolItemPlace {
  int offset = 0;
  int width = 0;  // 1, 2 or 4 bytes
  bool is_signed = true;
};
std::optional<CncToolItemPlace> cnc_tool_item_place(int item);

// Tools 1..count (records of tools that go are dropped; new ones are zero).
bool cnc_set_tool_count(int path, int count);
int cnc_tool_count(int path);
bool cnc_set_tool_item(int path, int tool, int item, std::int32_t value);
std::optional<std::int32_t> cnc_tool_item(int path, int tool, int item);

// ---- program memory and the clock ------------------------------------------------------

struct CncProgramInfo {
  std::int16_t registered = 0;
  std::int16_t unregistered = 400;
  std::int32_t used = 0;
  std::int32_t free = 512000;
};
bool cnc_set_program_info(int path, const CncProgramInfo& info);
CncProgramInfo cnc_program_info(int path);

// The CNC's calendar clock, as the last f_cnc_settimer (or the driver) set it.
struct CncClock {
  int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  friend bool operator==(const CncClock&, const CncClock&) = default;
};
// False for a date outside 1987..2037 or a date or time that does not exist.
bool cnc_set_clock(const CncClock& clock);
CncClock cnc_clock();
bool cnc_clock_valid(const CncClock& clock);

}  // namespace tovi_sim

#endif
