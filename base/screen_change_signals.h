// screen_change_signals.h - the PMC signals by which the ladder program asks
// for screen changes and holds them off.
//
// The automatic screen change uses a request bit, an acknowledge bit, a
// key-mode bit, the requested-number word (or eleven words) and the response
// words; the part action information window has a mode and a touch signal; a
// PMC byte compared with a threshold inhibits screen changes. PMC read errors
// make a test answer 0 and a toggle or write do nothing. Task 1 only.
#ifndef QV_BASE_SCREEN_CHANGE_SIGNALS_H
#define QV_BASE_SCREEN_CHANGE_SIGNALS_H

#include <cstdint>

#include "base/autochg.h"
#include "base/env_settings.h"
#include "base/signals.h"

// The signals themselves (autochg_sig, action_info_sig, scrn_inhibit_sig) are
// the settings of env_settings.h.

// 1 while the switch walk of the part action information runs (qvprm.ini key
// 5 on and the walk's test byte set): keys and screen changes are held off.
int switch_walk_running();
// 0 when not configured or the read fails. Otherwise the PMC byte b against
// the low 8 bits of the threshold t: t >= 0 gives 1 when b > t, t < 0 gives 1
// when b < -t (unsigned bytes).
int scrn_change_inhibited();
// 1 when the touch (mode) signal is configured, readable and on.
int action_info_touch_signal();
int action_info_mode_signal();
// The key-mode bit (0/1); 0 while automatic change is off, when the bit is
// not configured or the read fails.
int autochg_key_mode_signal();
// The request (acknowledge) bit; 0 while keys are blocked by the switch walk,
// while automatic change is off, when not configured or the read fails. A
// request is pending while the two differ.
int autochg_req_signal();
int autochg_ack_signal();
// Inverts the acknowledge bit (read-modify-write of its byte) while automatic
// change is on and the bit is configured and readable.
void autochg_ack_toggle();
// *number = 0; while automatic change is on and the requested-number words
// are configured, reads one word (eleven in the eleven-number mode of rec);
// on success *number = the first word and the words go to rec->requested.
void autochg_read_screen_no(std::uint16_t* number, AutoChgRequest* rec);
// Writes number as the response word of position (address + 2 x position);
// number 0 at position 0 in the eleven-number mode also zeroes the ten words
// behind the first.
void autochg_write_screen_no(std::int16_t number, std::int16_t position, const AutoChgRequest* rec);

#endif
