// loop_records.cpp - the screen-loop records the floors below the executor
// read (their meaning is in base/loop_records.h).
#include "base/loop_records.h"

std::uint8_t* DynFlg = nullptr;

std::int32_t main_gr_ready = 0;
std::int16_t opmsg_number_limit = kOpmsgLimitDefault;
std::uint8_t prog_no_width = 0;
std::uint8_t prog_no_8digit = 0;

std::uint32_t text_read_window = 0;

std::uint8_t swscreen_pending = 0;
std::int32_t swscreen_value = 0;
std::int16_t scrn_param_block[kScrnParamWords] = {};

std::int32_t focus_moved = 0;
std::int32_t focus_move_tick = 0;
FocusRequest focus_request = {};
std::uint16_t focus_flags = 0;
std::int16_t focus_cursor_order = 0;

TouchPoll touch_poll = {};
