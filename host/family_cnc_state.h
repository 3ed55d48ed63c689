// family_cnc_state.h - the running state of the CNC paths (positions, speeds,
// load, A/D data, modal data, sequence and program numbers) and the answers
// injected into CNC calls, as the cnc machine key and the cnc steps and
// expectations give them (host/family_cnc.cpp hands these forms on).
#ifndef QV_HOST_FAMILY_CNC_STATE_H
#define QV_HOST_FAMILY_CNC_STATE_H

#include <memory>

#include "host/machine.h"
#include "host/scenario.h"

namespace qvsim {

// Reads the state and answers keys of the cnc machine key (paths: the
// machine's path count) into setup actions that run after the cnc key's own.
void read_cnc_state_keys(const YAML::Node& cnc, int paths, Machine* m);

// True when a cnc step or expectation names a running-state item or (steps)
// an answer.
bool is_cnc_state_target(const YAML::Node& v);
std::unique_ptr<Step> parse_cnc_state_step(const YAML::Node& v);
std::unique_ptr<Expectation> parse_cnc_state_expectation(const YAML::Node& v);

}  // namespace qvsim

#endif
