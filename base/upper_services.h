// upper_services.h - services of the executor and the parts that the base
// services call: declared here, defined in those folders.
//
// The console output and the stop screens belong to the executor, the screen
// change check and the input-pad labels to its screen loop, the key-in field
// to the data fields of the parts. The base services reach them only through
// these declarations, so that no base file includes an upper folder's header.
#ifndef QV_BASE_UPPER_SERVICES_H
#define QV_BASE_UPPER_SERVICES_H

#include <cstdint>

// ---- console output and stop screens (executor) ----

// Kinds of memory_fatal_screen.
constexpr int kFatalMemory = 1;
constexpr int kFatalScript = 3;

// Prints text on the text console, leaving graphics first unless
// console_mode is 1.
void err_print(const char* text);
// The fatal-error screen; never returns.
[[noreturn]] void fatal_error_screen();
// The out-of-memory screen; kind 1 a memory shortage (detail empty), kind 3 a
// script error (detail is the interpreter's message). Never returns.
[[noreturn]] void memory_fatal_screen(int kind, const char* detail);

// ---- screen loop (executor) ----

// 0 none, 1 user screen not shown, 2 CNC screen requested, 3 language
// switched, 5 F-ROM write requested.
int screen_change_check(std::int16_t kind, std::int16_t slot, std::int32_t flag);
// Sets the input-pad key labels and captions.
void pad_labels_init();

// ---- key-in field (parts) ----

// 1 while a key-in field is being edited.
std::uint8_t keyin_edit_state();
// Begins the key-in text of the string input field under the cursor.
void keyin_begin_field();

#endif
