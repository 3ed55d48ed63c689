// family_cnc_data.h - the part of the cnc machine key, steps and expectations
// that reaches the CNC's data beside its parameters and variables (axis data,
// offsets, pitch error, spindles, tool life, tool management, program memory,
// the clock) and injects faults. family_cnc.cpp hands these keys over.
#ifndef QV_HOST_FAMILY_CNC_DATA_H
#define QV_HOST_FAMILY_CNC_DATA_H

#include <memory>

#include "host/registry.h"

namespace qvsim {

// The keys of the cnc machine key read here.
#define QV_CNC_DATA_KEYS                                                                  \
  "tool_offset_count", "work_offset_count", "pitch_count", "spindle_count", "tool_count", \
      "tool_life", "data", "faults"

// Reads those keys of the cnc map v (with `paths` paths) into set-up actions of m.
void read_cnc_data(const YAML::Node& v, int paths, Machine* m);

// True when a cnc step or expectation names data read here (or a fault).
bool is_cnc_data_target(const YAML::Node& v);
std::unique_ptr<Step> parse_cnc_data_step(const YAML::Node& v);
std::unique_ptr<Expectation> parse_cnc_data_expectation(const YAML::Node& v);

}  // namespace qvsim

#endif
