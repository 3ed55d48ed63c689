// fatal_internal.h - console error output, the video-mode switch, and the screens
// that stop the runtime or warn at start-up (err_print, fatal_error_screen
// and memory_fatal_screen, which the base services call too, are declared in
// base/console.h).
//
// When the runtime cannot go on it leaves graphics, prints its reason on the
// text console and stays there for ever; every touch or key hands the display
// to the CNC screen, and the product soft key of the CNC's SYSTEM screen
// brings the operator back to the text.
#ifndef QV_EXECUTOR_FATAL_INTERNAL_H
#define QV_EXECUTOR_FATAL_INTERNAL_H

#include <cstdint>

#include "base/console.h"

// 1 once console output has left graphics; the end of the power-on sequence
// sets it back to 0. While it is 1, console output does not leave graphics
// again.
extern std::int32_t console_mode;

// Nonzero when graphics came back after an answered warning; set by
// exec_warning_answered, cleared by the operation loop before it reads the
// panel. kRedrawPictureBack: the pictures kept when graphics were left are
// back (the shown page and the popup backgrounds), pixel for pixel what the
// screens showed; the loop only lets go of the answering touch.
// kRedrawGroups: nothing could be kept (no heap for the pictures), so the
// loop draws every group shown again as its set-up draws it (the groups
// under a popup too, which a popup's set-up does not draw).
extern std::int32_t screen_redraw_whole;
constexpr std::int32_t kRedrawGroups = 1;
constexpr std::int32_t kRedrawPictureBack = 2;

// A message of the running screens left graphics for the text console and
// the screens went on: the prompt follows its lines, the runtime waits for
// a touch or a nonzero key, then graphics come back with the screen drawn
// whole (exec_warning_answered). Nothing while graphics are on or before the
// main loop first opened them.
void console_message_answer();

// The platform's text mode of the screens' graphics.
constexpr std::uint16_t kGraphicsTextMode = 0x201E;
// Opens the screens' graphics again after the console or the CNC had the
// display: the text mode, video mode 257, the screen palette.
void graphics_reopen();

// The user screen of the error text, registered after the last user screen.
constexpr std::int32_t kErrorUserScreen = 0x3203;
// CNC screen shown on a touch or key of the stopped runtime.
constexpr std::int32_t kFatalCncScreen = 0x103;
// Kinds of startup_error_screen.
constexpr int kStartupWarning = 0;
constexpr int kStartupError = 1;
constexpr int kStartupPromptOnly = -1;

// Leaves graphics like err_print, then prints "errprint2 ", n in decimal and
// a line feed.
void errprint2(std::int32_t n);
// 1 when CNC parameter 3281 holds 1; 0 for any other value or a read error.
int lang_is_japanese();

// The states of video pages 1 to 3 for popup backgrounds in the current mode.
void video_pages_init();
// Sets the product soft key that leads back to the error text on paths 1 to n.
void error_softkey_set(int path_count);

// Clears the press-feedback signal when it is configured.
void touch_feedback_off();
// Sets bit 0 of the touch-panel information byte and the press-feedback
// signal, except while the switch walk runs with more than one switch found.
void touch_feedback_on();

// Prints a warning (kind 0) or an error (kind 1) detected in the current
// screen and a prompt (kind -1: the prompt only), then waits for a touch or a
// key; once answered, the screen comes back (exec_warning_answered).
void startup_error_screen(int kind);
// The screen after the F-ROM write of new screen data; never returns.
[[noreturn]] void reload_done_screen();

// ---- behind the hook record ----
// Each answers the call of its name without the prefix (base/executor_services.h,
// base/console.h; the comments are there).
void exec_err_print(const char* text);
int exec_err_print_lang(const char* japanese, const char* english);
[[noreturn]] void exec_fatal_error_screen();
void exec_memory_fatal_screen(int kind, const char* detail);
void exec_set_video_mode(std::int16_t mode);
void exec_warning_answered();

// The console mode and the fatal screen's latches as at power-on.
void fatal_reset();

#endif
