// state_cnc.h - the simulated controller's state of one family: CNC paths, parameters, settings,
// diagnosis, macro and P-code variables, system information.
#ifndef QV_PLATFORM_STATE_CNC_H
#define QV_PLATFORM_STATE_CNC_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "fault.h"
#include "state_cnc_data.h"
#include "state_cnc_prg.h"
#include "state_cnc_readers.h"
#include "state_cnc_store.h"
#include "state_cnc_tool.h"
#include "tovi_sim/cnc.h"

#pragma GCC visibility push(hidden)

namespace tovi {

constexpr int kCncTables = 3;  // parameters, settings, diagnosis (CncData 0..2)
// The write log keeps its newest entries within both bounds; the oldest go
// first, and the first entry then says how many went (kCncWritesDropped).
constexpr std::size_t kCncWriteLogLimit = 100000;
constexpr std::size_t kCncWriteLogBytes = std::size_t{16} << 20;

struct CncPath {
  CncPath();
  int axes = tovi_sim::kCncDefaultAxes;
  std::array<std::map<int, tovi_sim::CncItem>, kCncTables> tables;
  std::vector<tovi_sim::CncRange> macro_numbers;
  std::map<std::int32_t, double> macros;  // absent: vacant
  std::vector<tovi_sim::CncRange> pcode_numbers;
  std::map<std::int32_t, tovi_sim::CncPcode> pcodes;  // absent: vacant
  tovi_sim::CncStatus status;
  CncPathData data;  // cnc_data.cpp, cnc_tools.cpp
  CncReaderState readers;  // cnc_state_readers.cpp
  CncStore store;  // programs, operator messages, overlap, figures (cnc_store.cpp)
  CncAxisExtra extra;  // work shift, five-axis data (cnc_axes.cpp)
  CncToolExtra tool;   // magazines, geometry, life use (cnc_tool_mng.cpp, cnc_tool_life.cpp)
};

struct CncState {
  std::vector<CncPath> paths = std::vector<CncPath>(1);  // path n at n - 1
  int current = 1;
  tovi_sim::CncSysInfo sysinfo;
  bool factory_items = false;  // paths get the factory items (cnc_use_factory_items)
  ErrorDetail detail{};        // {code, detail} of the last CNC call that failed
  FaultList<tovi_sim::CncFault> faults;
  tovi_sim::CncClock clock;  // cnc_data.cpp
  FaultList<tovi_sim::CncCallFault> call_faults;  // cnc_state_readers.cpp
  CncPrgFolders prg_folders;  // cnc_prg.cpp
  CncDataServer ds;           // cnc_ds.cpp
  std::deque<tovi_sim::CncWrite> write_log;  // cnc_core.cpp
  std::size_t write_log_bytes = 0;           // what its entries hold (cnc_write_bytes)
};

}  // namespace tovi

#pragma GCC visibility pop

#endif
