// clock_text.h - the clock of a screen: its date and time text in the
// configured date order.
//
// The date order is kept in the battery-backed section (QV_dateformat: three
// field codes in display order, byte 0 = 0 for year/month/day) and is set at
// run time through the QV function layer; the screen clocks and the history
// texts write dates in that order.
#ifndef QV_BASE_CLOCK_TEXT_H
#define QV_BASE_CLOCK_TEXT_H

#include <cstddef>
#include <cstdint>

#include "tovi.h"

struct ScreenTblRow;

// Field codes stored in QV_dateformat.
constexpr std::uint8_t kDateFieldYear = 1;
constexpr std::uint8_t kDateFieldMonth = 3;
constexpr std::uint8_t kDateFieldDay = 4;

// Room for the longest clock text and its NUL ("YYYY/MM/DD HH:MM").
constexpr std::size_t kClockTextSize = 17;

// Results of set_date_format.
constexpr int kDateFormatBadFirst = 100;
constexpr int kDateFormatBadSecond = 101;
constexpr int kDateFormatBadThird = 102;

// Sets the date order from three field codes (1 year, 2 month, 3 day; 4 is
// also day), stored as 1, 3 and 4; the first two arguments are not used.
// 0 when the three are in 1..4 and name different fields; otherwise the
// order goes back to the default (all three bytes 0) and the result is 100
// (first out of range or equal to another), 101 (second out of range or
// equal to the third) or 102 (third out of range).
int set_date_format(std::int32_t unused1, std::int32_t unused2, std::int32_t first,
                    std::int32_t second, std::int32_t third);

// The date "YYYY/MM/DD" with its fields in the stored order (the default
// order when the stored one is not three different field codes), cut to
// size - 1 characters.
void date_text(char* out, std::size_t size, int year, int month, int day);

// The text of a clock of that kind (ScreenClockKind: 1 "HH:MM", 2 the date,
// 3 the date, a blank and the time) at the broken-down time; empty for
// another kind.
void clock_text(char* out, std::size_t size, int kind, const tovi_tm& time);

// clock_text of the platform's local time now.
void clock_text_now(char* out, std::size_t size, int kind);

// Builds the clock text of the operated screen (its kind in sw_time) and,
// while the row's clock condition reads off, draws it at the row's position
// (x and y both nonzero) when it changed, when force is set, when the row's
// redraw request is set (a redraw of the screen asks so), when the condition
// read on before (last_state) or when a property change of the clock part
// waits: a refresh with nothing changed draws nothing. Nothing is done while a touch waits. 1 when
// a touch waits or the condition reads on, else 0.
int clock_part_refresh(int force, ScreenTblRow* row);

#endif
