// tovi_sim/files.h - simulation control: memory-card drives A: and B:, battery-backed section.
// Included by tovi_sim.h; see there for the conventions.
#ifndef TOVI_SIM_FILES_H
#define TOVI_SIM_FILES_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tovi_sim {

}  // namespace tovi_sim

#endif
