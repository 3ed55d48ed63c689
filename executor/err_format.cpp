// err_format.cpp - formatted lines on the error output, through err_print.
#include "base/console.h"
#include "executor/err_format_internal.h"
#include "executor/fatal_internal.h"

#include <cstddef>
#include <cstdio>


namespace {

constexpr std::size_t kLineSize = 512;

}  // namespace

void err_printf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  err_vprintf(format, ap);
  va_end(ap);
}

void err_vprintf(const char* format, va_list ap) {
  char line[kLineSize];
  std::vsnprintf(line, sizeof line, format, ap);
  exec_err_print(line);
}
