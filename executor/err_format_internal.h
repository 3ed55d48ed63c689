// err_format_internal.h - formatted lines on the error output.
#ifndef QV_EXECUTOR_ERR_FORMAT_INTERNAL_H
#define QV_EXECUTOR_ERR_FORMAT_INTERNAL_H

#include <cstdarg>

// err_print of a formatted line (cut at 511 bytes).
[[gnu::format(printf, 1, 2)]] void err_printf(const char* format, ...);
[[gnu::format(printf, 1, 0)]] void err_vprintf(const char* format, va_list ap);

#endif
