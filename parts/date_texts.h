// date_texts.h - date, time and duration texts.
#ifndef QV_PARTS_DATE_TEXTS_H
#define QV_PARTS_DATE_TEXTS_H

#include <cstdint>

// A date and time text of time by six field codes and separators; at most
// size bytes are written (not terminated when it fills them).
void date_time_text(char* out, const std::uint8_t codes[6], const char separators[6], int size,
                    std::int32_t time);
// The text of the last elapsed time by three field codes and separators.
void elapsed_time_text(char* out, const std::uint8_t codes[3], const char separators[3], int size);

#endif
