// notice_screen_internal.h - the licence notice screen "L00": the key sequence that
// opens it and the export of the notice text onto the memory card.
#ifndef QV_EXECUTOR_NOTICE_SCREEN_INTERNAL_H
#define QV_EXECUTOR_NOTICE_SCREEN_INTERNAL_H

#include <cstdint>

// The group that shows the licence notices.
inline constexpr const char* kNoticeGroup = "L00";

// Notes a key that the screen loop read as the detector's last key.
void notice_key_note(std::int16_t key);
// Consumes the last key read by the screen loop (gplicense->last_key): 1 when
// it completes the configured number of presses of the trigger key within
// 3 seconds of the first (the triggered flag is then set), else 0.
int notice_key_detect();
// Exports "MITL.txt" of the screen data into "MITL.txt" on drive B: and
// confirms it on the screen: 0, or 1 when the export failed (its message is
// shown).
int notice_text_export();

#endif
