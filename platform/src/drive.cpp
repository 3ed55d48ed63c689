// drive.cpp - files on the drives A: and B: (memory cards).
//
// No drive is attached yet: every name other than the console is unknown.
// Drives come as host folders; this is where f_fopen reaches them.
#include "sim.h"
#include "stream.h"

namespace tovi {

std::unique_ptr<StreamDevice> open_drive_file(Sim&, const char*, const OpenMode&,
                                              std::uint16_t* error) {
  *error = tovi_sim::kErrNoEntry;
  return nullptr;
}

}  // namespace tovi
