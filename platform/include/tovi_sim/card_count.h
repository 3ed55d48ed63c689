// tovi_sim/card_count.h - simulation probe: how the room on a memory card is
// counted (the drives themselves are in tovi_sim/files.h).
//
// The clusters a card's files and folders hold are counted by walking the
// card once, when the count is first needed after power-on or after
// set_drive, set_card_inserted or set_card_size with another size than the
// card's; mounts, the runtime's changes and the files the driver puts on the
// card keep the count without a walk.
#ifndef TOVI_SIM_CARD_COUNT_H
#define TOVI_SIM_CARD_COUNT_H

#include <cstdint>

namespace tovi_sim {

// Times the card of the drive ('A' or 'B', either case; std::invalid_argument
// for another letter) was walked to count it.
std::uint64_t card_walks(char drive);

}  // namespace tovi_sim

#endif
