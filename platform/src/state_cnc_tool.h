// state_cnc_tool.h - the tool magazines, tool geometry, extended geometry
// sizes and tool life use of one CNC path, and the data server's tree
// (cnc_tool_mng.cpp, cnc_tool_life.cpp, cnc_ds.cpp).
#ifndef QV_PLATFORM_STATE_CNC_TOOL_H
#define QV_PLATFORM_STATE_CNC_TOOL_H

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tovi_sim/cnc_tool.h"

#pragma GCC visibility push(hidden)

namespace tovi {

struct CncToolExtra {
  int magazines = tovi_sim::kCncDefaultMagazines;
  int pots = tovi_sim::kCncDefaultPots;
  std::map<std::pair<int, int>, int> pot_tools;  // (magazine, pot) -> tool; absent: empty
  std::map<int, tovi_sim::CncToolGeometry> geometry;  // by tool; absent: zeroes
  std::vector<tovi_sim::CncGeometrySize> sizes =
      std::vector<tovi_sim::CncGeometrySize>(tovi_sim::kCncDefaultGeometrySizes);
  tovi_sim::CncLifeUse life_use;
};

struct CncDataServer {
  std::set<std::string> folders = {"/"};                // absolute, ending in '/'
  std::map<std::string, tovi_sim::CncDsFile> files;     // by absolute path
  std::string current = "/";
  std::int32_t capacity = tovi_sim::kCncDsCapacity;     // KiB
};

}  // namespace tovi

#pragma GCC visibility pop

#endif
