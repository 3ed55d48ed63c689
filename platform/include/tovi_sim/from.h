// tovi_sim/from.h - simulation control: the bytes of replaced F-ROM files.
#ifndef TOVI_SIM_FROM_H
#define TOVI_SIM_FROM_H

namespace tovi_sim {

// Frees the bytes of the F-ROM files replaced so far (from_add_file keeps
// them mapped): only when the runtime has closed every file it mapped, as a
// fuzz target that replaces the container for each input does.
void from_drop_replaced();

}  // namespace tovi_sim

#endif
