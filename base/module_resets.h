// module_resets.h - the list of module resets: every module of a floor that
// keeps writable state names its reset in its floor's table, and the tests
// check the tables against the state the objects define.
#ifndef QV_BASE_MODULE_RESETS_H
#define QV_BASE_MODULE_RESETS_H

#include <span>

// A module that keeps state ("base/archive", its source without the
// extension) and its reset, which puts the state back to power-on and frees
// what the module allocated. A module whose state only caches what never
// changes in a run has no reset and says why in cached.
struct ModuleReset {
  const char* module;
  void (*reset)();
  const char* cached;
};

// Base's modules, in the order their resets run.
std::span<const ModuleReset> base_module_resets();

// Runs the resets of a table in its order.
void module_resets_run(std::span<const ModuleReset> table);

#endif
