// state_cnc_prg.h - the work shift and five-axis data of one CNC path, and
// the NC program folders with their transfers (cnc_axes.cpp, cnc_prg.cpp).
#ifndef QV_PLATFORM_STATE_CNC_PRG_H
#define QV_PLATFORM_STATE_CNC_PRG_H

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "tovi_sim/cnc.h"
#include "tovi_sim/cnc_prg.h"

#pragma GCC visibility push(hidden)

namespace tovi {

struct CncAxisExtra {
  std::array<std::int32_t, tovi_sim::kCncMaxAxes> work_shift{};
  std::array<std::int32_t, tovi_sim::kCncMaxAxes> overlap5{};
  tovi_sim::CncFiveAxisManual manual5;
};

// A transfer in three steps: download, verify or upload.
enum class CncTransfer { kNone, kDownload, kVerify, kUpload };

struct CncPrgFolders {
  CncPrgFolders();
  std::set<std::string> folders;                              // full paths ending in '/'
  std::map<std::string, tovi_sim::CncFolderProgram> programs;  // by full path
  std::string current = tovi_sim::kCncStartFolder;
  std::string main;    // main program ("" none)
  std::int32_t active_line = 1;
  std::string mdi;
  std::int32_t mdi_pointer = 0;
  CncTransfer transfer = CncTransfer::kNone;
  std::string transfer_folder;  // download: the folder the programs go to
  std::string transfer_data;    // download or verify: the text taken; upload: the text left
};

}  // namespace tovi

#pragma GCC visibility pop

#endif
