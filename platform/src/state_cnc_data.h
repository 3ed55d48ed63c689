// state_cnc_data.h - the simulated controller's per-path CNC data beside the parameters: axis
// data, tool and work offsets, pitch error data, spindles, tool life, tool management records,
// program memory; and the CNC clock.
#ifndef QV_PLATFORM_STATE_CNC_DATA_H
#define QV_PLATFORM_STATE_CNC_DATA_H

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "tovi_sim/cnc.h"

#pragma GCC visibility push(hidden)

namespace tovi {

using CncToolRecord = std::array<unsigned char, tovi_sim::kCncToolRecordSize>;

struct CncPathData {
  std::array<std::array<std::int32_t, tovi_sim::kCncMaxAxes>, tovi_sim::kCncAxisDataKinds>
      axis_values{};
  int tool_offset_count = tovi_sim::kCncDefaultToolOffsets;
  std::map<std::pair<int, int>, std::int32_t> tool_offsets;  // (number, type); absent: 0
  int work_offset_count = tovi_sim::kCncDefaultWorkOffsets;
  std::map<std::pair<int, int>, std::int32_t> work_offsets;  // (number, axis); absent: 0
  int pitch_count = tovi_sim::kCncDefaultPitchNumbers;
  std::map<int, std::int8_t> pitch;  // absent: 0
  int spindles = 1;
  std::array<std::int16_t, tovi_sim::kCncMaxSpindles> spindle_load{};
  std::array<std::int32_t, tovi_sim::kCncMaxSpindles> spindle_speed{};
  std::vector<tovi_sim::CncLifeGroup> life_groups;
  std::vector<CncToolRecord> tools = std::vector<CncToolRecord>(tovi_sim::kCncDefaultTools);
  tovi_sim::CncProgramInfo program_info;
};

}  // namespace tovi

#pragma GCC visibility pop

#endif
