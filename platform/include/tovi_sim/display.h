// tovi_sim/display.h - simulation control: unit type, pages, palette, figures, images, screenshots, draw log.
// Included by tovi_sim.h; see there for the conventions.
#ifndef TOVI_SIM_DISPLAY_H
#define TOVI_SIM_DISPLAY_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tovi_sim {

}  // namespace tovi_sim

#endif
