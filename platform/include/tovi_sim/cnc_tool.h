// tovi_sim/cnc_tool.h - simulation control: the tool magazines, tool
// geometry and extended geometry sizes of each CNC path, the tool life
// groups' use and limits, and the data server's files. Included by
// tovi_sim.h; the f_ functions are described in tovi.h.
//
// Magazines 1..magazines each hold pots 1..pots; a pot holds a tool number
// (0 empty). Every tool management record (1..tool count,
// tovi_sim/cnc_data.h) has a 5-byte geometry record. Extended geometry
// sizes are numbered 1..count. Paths: 1..n, 0 where said means every path.
//
// The data server is one tree shared by every path: folders by absolute
// path ("/" the root, each folder path ending in '/'), files with their
// data, a comment and a time stamp, and the current folder ("/" at start).
// Names are 1..32 characters without '/', '\\' or control characters, and
// not "." or "..".
//
// Failure injection: CallFault (tovi_sim/services.h) names any of the f_
// functions of these families.
#ifndef TOVI_SIM_CNC_TOOL_H
#define TOVI_SIM_CNC_TOOL_H

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovi_sim {

// ---- magazines ---------------------------------------------------------------------

constexpr int kCncDefaultMagazines = 2;
constexpr int kCncDefaultPots = 24;
constexpr int kCncMaxMagazines = 32;
constexpr int kCncMaxPots = 999;

// Magazines and pots of each (assignments outside them are dropped).
bool cnc_set_magazines(int path, int magazines, int pots);
// Puts a tool (0: none) into a pot; false for a pot that does not exist.
bool cnc_set_pot_tool(int path, int magazine, int pot, int tool);
std::optional<int> cnc_pot_tool(int path, int magazine, int pot);

// ---- tool geometry ------------------------------------------------------------------

using CncToolGeometry = std::array<std::uint8_t, 5>;
bool cnc_set_tool_geometry(int path, int tool, const CncToolGeometry& geometry);
std::optional<CncToolGeometry> cnc_tool_geometry(int path, int tool);

constexpr int kCncDefaultGeometrySizes = 16;
constexpr int kCncMaxGeometrySizes = 999;
// One extended geometry size: four values, three bytes and nine bytes of
// name.
struct CncGeometrySize {
  std::array<std::int32_t, 4> values{};
  std::array<std::int8_t, 3> bytes{};
  std::array<std::int8_t, 9> name{};
};
bool cnc_set_geometry_size_count(int path, int count);
bool cnc_set_geometry_size(int path, int number, const CncGeometrySize& size);
std::optional<CncGeometrySize> cnc_geometry_size(int path, int number);

// ---- tool life: the groups in use and the limits ----------------------------------------

struct CncLifeUse {
  std::int32_t next = 0;      // the group to be used next
  std::int32_t use = 0;       // the group in use
  std::int32_t selected = 0;  // the group selected
  std::int16_t max_groups = 128;
  std::int16_t max_tools = 16;  // tools of a group
};
bool cnc_set_life_use(int path, const CncLifeUse& use);
CncLifeUse cnc_life_use(int path);

// ---- data server ---------------------------------------------------------------------

struct CncDsFile {
  std::string data;
  std::string comment;                                 // at most 127 characters
  std::array<std::int16_t, 5> stamp{2026, 1, 1, 0, 0};  // year, month, day, hour, minute
};
constexpr std::int32_t kCncDsCapacity = 1048576;  // KiB

// Starts the tree afresh: the root alone, current, the default capacity.
void cnc_ds_reset();
// Adds a folder (its parents are made too); the path ends with '/'.
bool cnc_ds_add_folder(const std::string& path);
// Adds or replaces a file; its folder must exist.
bool cnc_ds_set_file(const std::string& path, const CncDsFile& file);
std::optional<CncDsFile> cnc_ds_file(const std::string& path);
bool cnc_ds_folder_exists(const std::string& path);
std::string cnc_ds_current();
bool cnc_ds_set_capacity(std::int32_t kib);

}  // namespace tovi_sim

#endif
