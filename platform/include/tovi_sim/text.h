// tovi_sim/text.h - simulation control: positioned texts, fonts, text log.
// Included by tovi_sim.h; see there for the conventions.
#ifndef TOVI_SIM_TEXT_H
#define TOVI_SIM_TEXT_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tovi_sim {

}  // namespace tovi_sim

#endif
