// tovi_sim/cnc_store.h - simulation control: the program store, operator
// messages, manual overlap amounts and figure settings of each CNC path.
// Included by tovi_sim/cnc.h; see there for paths and codes.
//
// The program store holds programs by number with a comment and a text; the
// path executes one of them (the program searched last) from its main
// program, at a sequence number. Operator messages are listed in the order
// they were raised. Failure injection: CncData::kProgram meets searches and
// deletes by program number (a delete of all programs: every number) and
// reads of the program numbers, the sequence number and the executing
// program (number 0); kMessage meets reads of operator messages by type
// (every type: 0..4); kOverlap meets the manual overlap read (number 0);
// kFigure meets figure reads by kind.
#ifndef TOVI_SIM_CNC_STORE_H
#define TOVI_SIM_CNC_STORE_H

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tovi_sim {

struct CncProgram {
  std::string comment;
  std::string text;
};

// A path's programs and what it executes.
struct CncPrograms {
  std::map<std::int32_t, CncProgram> programs;  // by program number
  std::int32_t running = 0;                     // program being executed (0 none)
  std::int32_t main = 0;                        // its main program
  std::int32_t sequence = 0;                    // sequence number being executed
  std::string executing;                        // text of the blocks being executed
};
bool cnc_set_programs(int path, const CncPrograms& programs);  // path 0: every path
std::optional<CncPrograms> cnc_programs(int path);

// An operator message: number (0..9999), type 0..4 and text (at most 255 bytes).
struct CncOpMessage {
  std::int16_t number = 0;
  std::int16_t type = 0;
  std::string text;
  friend bool operator==(const CncOpMessage&, const CncOpMessage&) = default;
};
bool cnc_set_messages(int path, const std::vector<CncOpMessage>& messages);
std::vector<CncOpMessage> cnc_messages(int path);

// Manual overlap amounts of axis 1..96 of unit 0 or 1.
constexpr int kCncOverlapAxes = 96;
bool cnc_set_overlap(int path, int unit, int axis, std::int32_t value);
std::optional<std::int32_t> cnc_overlap(int path, int unit, int axis);

// Figure setting (decimal places) read by kind: for kind -n axis n, for 1
// tool offsets, 4 feed rates. Two arrays of 32 counts; a kind not set reads
// 3 in every entry of both.
constexpr int kCncFigureEntries = 32;
struct CncFigure {
  std::array<std::int16_t, kCncFigureEntries> first{};
  std::array<std::int16_t, kCncFigureEntries> second{};
};
bool cnc_set_figure(int path, int kind, const CncFigure& figure);

// A CNC alarm: number, type 0..19 (0 SW, 1 PW, 2 IO, 3 PS, 4 OT, ...), axis
// (0 none, else 1..96) and message (at most 255 bytes), listed in the order
// they were raised. Failure injection: CncData::kAlarm meets alarm reads by
// type (every type: 0..19).
struct CncAlarm {
  std::int32_t number = 0;
  std::int16_t type = 0;
  std::int16_t axis = 0;
  std::string message;
  friend bool operator==(const CncAlarm&, const CncAlarm&) = default;
};
constexpr int kCncAlarmTypes = 20;
bool cnc_set_alarms(int path, const std::vector<CncAlarm>& alarms);  // path 0: every path
std::vector<CncAlarm> cnc_alarms(int path);
// The program directory is the program store: number, length (the text's
// bytes) and comment of each program. Failure injection: CncData::kDirectory
// meets directory reads by the first program number (rdprogdir2) or
// position (rdprogdir4) asked.

}  // namespace tovi_sim

#endif
