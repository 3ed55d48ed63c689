// console.h - the text console, the video mode and the stop screens of the
// executor, as every floor calls them.
//
// Each call goes through the hook record of base/executor_services.h (the
// functions are defined in base/executor_services.cpp): without the executor
// the text is printed and a stop screen ends the process.
#ifndef QV_BASE_CONSOLE_H
#define QV_BASE_CONSOLE_H

#include <cstdint>

// Kinds of memory_fatal_screen.
constexpr int kFatalMemory = 1;
constexpr int kFatalScript = 3;

// Prints text on the text console, leaving graphics first unless
// console_mode is 1.
void err_print(const char* text);
// err_print of the Japanese text when the CNC language is Japanese, else of
// the English text; 0.
int err_print_lang(const char* japanese, const char* english);
// The fatal-error screen; never returns.
[[noreturn]] void fatal_error_screen();
// The out-of-memory screen; kind 1 a memory shortage (detail empty), kind 3 a
// script error (detail is the interpreter's message). Never returns.
[[noreturn]] void memory_fatal_screen(int kind, const char* detail);
// Stops the runtime on the shape-data screen: kind 1 names the position of
// the part without a drawing.
[[noreturn]] void shape_data_error(int kind, int x, int y);

// Video modes of set_video_mode.
constexpr std::int16_t kVideoModeConsole = -1;
constexpr std::int16_t kVideoModeGraphics = 257;
constexpr std::int16_t kVideoModeLarge = 18;
// Sets a video mode (-1 the text console, 257 graphics): the display size
// first when vga_on_xga is 1, then the mode and the states of the popup
// pages; graphics mode 257 is announced unless the user screen is polled.
void set_video_mode(std::int16_t mode);

// The prompt after a warning's lines or a message of the running screens:
// the runtime waits for a touch or a key.
constexpr char kHitKeyPrompt[] = "Please hit any place or key.\n";

// The operator answered a warning that returns: when it had left the
// screens' graphics for the text console, graphics are opened again,
// console_mode is 0 again and the screen shown is drawn again whole. Before
// the main loop first opened graphics (during power-on) nothing changes.
void warning_answered();

// A message of the running screens has printed its last line: once it left
// the screens' graphics, the prompt follows, the runtime waits for the
// operator's answer and the screen comes back as it was, before anything
// more is drawn (drawing on the hidden pages would be lost). Nothing while
// graphics are on or before the main loop first opened them.
void running_message_answer();

#endif
