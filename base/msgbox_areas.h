// msgbox_areas.h - the message-kind table of the screen members and the
// message-box area members.
#ifndef QV_BASE_MSGBOX_AREAS_H
#define QV_BASE_MSGBOX_AREAS_H

#include <cstdint>

// Result of msgckind_read when "MSGCKIND.txt" is absent (no table).
constexpr std::int16_t kMsgKindsAbsent = 2;

// Reads "MSGCKIND.txt" into a new table (*table, freed by the caller): 2 when
// the member is absent (no table), else 0, or -1 when it ended early.
std::int16_t msgckind_read(std::uint8_t** table);

#endif
