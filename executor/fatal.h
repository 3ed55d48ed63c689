// fatal.h - console error output and the screens that stop the runtime.
#ifndef QV_EXECUTOR_FATAL_H
#define QV_EXECUTOR_FATAL_H

#include <cstdint>

// Prints text on the text console (leaving graphics first when needed).
void err_print(const char* text);
// Prints the Japanese or the English text, as the CNC language asks; 0.
int err_print_lang(const char* japanese, const char* english);
// Prints "errprint2 ", n in decimal and a line feed.
void errprint2(std::int32_t n);

// Stops the runtime on the fatal-error screen; never returns.
[[noreturn]] void fatal_error_screen();
// Stops the runtime on the out-of-memory screen; kind 1 memory shortage
// (detail empty), kind 3 script error (detail is the interpreter's message).
[[noreturn]] void memory_fatal_screen(int kind, const char* detail);

#endif
