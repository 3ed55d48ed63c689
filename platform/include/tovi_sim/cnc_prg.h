// tovi_sim/cnc_prg.h - simulation control: the work coordinate shift and
// five-axis data of each CNC path, and the NC program folders with their
// transfers. Included by tovi_sim.h; the f_ functions are described in
// tovi.h.
//
// The program folders are one tree shared by every path: drives at the top
// ("//CNC_MEM/" at start, with USER/PATH1/ the current folder), folders and
// programs by full path. A program keeps its text (lines ending in '\n',
// the first the name line), a comment, an attribute pair and a time stamp.
// Failure injection: CallFault (tovi_sim/services.h) names any of the f_
// functions of this family.
#ifndef TOVI_SIM_CNC_PRG_H
#define TOVI_SIM_CNC_PRG_H

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovi_sim {

// ---- work shift and five-axis data (axis 1..32; path 0: every path) -------------

bool cnc_set_work_shift(int path, int axis, std::int32_t value);
std::optional<std::int32_t> cnc_work_shift(int path, int axis);
bool cnc_set_five_axis_overlap(int path, int axis, std::int32_t value);
std::optional<std::int32_t> cnc_five_axis_overlap(int path, int axis);

// The five-axis manual data block: three words, then eleven longs.
struct CncFiveAxisManual {
  std::array<std::int16_t, 3> words{};
  std::array<std::int32_t, 11> longs{};
};
bool cnc_set_five_axis_manual(int path, const CncFiveAxisManual& data);

// ---- program folders -------------------------------------------------------------

constexpr const char* kCncStartFolder = "//CNC_MEM/USER/PATH1/";
constexpr std::size_t kCncFolderCapacity = 2 * 1024 * 1024;  // bytes of program text
constexpr int kCncFolderPrograms = 1000;                     // programs of a drive

struct CncFolderProgram {
  std::string text;     // whole lines, the first the name line
  std::string comment;  // at most 51 characters
  std::array<std::int32_t, 2> attributes{};
  std::array<std::int16_t, 6> stamp{2026, 1, 1, 0, 0, 0};  // year .. second
};

// Starts the folders afresh: the drive CNC_MEM with USER/PATH1/, USER/LIBRARY/
// and SYSTEM/, no program, PATH1 current, no main program.
void cnc_folders_reset();
// Adds a folder (its parents are made too); the path ends with '/'.
bool cnc_add_folder(const std::string& path);
// Adds or replaces a program; its folder must exist.
bool cnc_set_folder_program(const std::string& path, const CncFolderProgram& program);
std::optional<CncFolderProgram> cnc_folder_program(const std::string& path);
// The programs and folders of a folder, in listing order (folders first).
std::vector<std::string> cnc_folder_entries(const std::string& folder);
// The main program's path ("" for none) and the MDI program text.
std::string cnc_main_folder_program();
std::string cnc_mdi_program();

}  // namespace tovi_sim

#endif
