// executor_hooks.cpp - the test programs built on the runtime's objects run
// with the executor's hooks installed, as the runtime does at task entry:
// the record is filled once while the program starts, before any case.
#include "executor/task_entry.h"

namespace {

const bool installed = [] {
  executor_hooks_install();
  return true;
}();

}  // namespace
