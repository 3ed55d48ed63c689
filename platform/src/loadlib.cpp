// loadlib.cpp - loading the platform library by name and looking up optional
// functions in it, with functions hidden on request (to test fallbacks).
#include <dlfcn.h>

#include "sim.h"

using tovi::CallKind;
using tovi::Sim;

// The library is normally mapped already (the runtime imports from it): that
// instance is taken; otherwise the file is loaded.
extern "C" void* f_os_loadlib(const char* file_name) {
  tovi::sim().sync_point("f_os_loadlib", CallKind::kPlain);
  if (file_name == nullptr) return nullptr;
  void* lib = dlopen(file_name, RTLD_NOW | RTLD_NOLOAD);
  return lib != nullptr ? lib : dlopen(file_name, RTLD_NOW);
}

extern "C" void* f_os_getproc(void* library, const char* function_name) {
  Sim& s = tovi::sim();
  s.sync_point("f_os_getproc", CallKind::kPlain);
  if (library == nullptr || function_name == nullptr) return nullptr;
  {
    std::lock_guard lk(s.mu);
    if (s.hidden_functions.count(function_name) != 0) return nullptr;
  }
  return dlsym(library, function_name);
}

extern "C" int f_os_freelib(void* library) {
  tovi::sim().sync_point("f_os_freelib", CallKind::kPlain);
  if (library == nullptr) return -1;
  return dlclose(library) == 0 ? 0 : -1;
}

// ---- optional functions ----
// f_os_getmemstatus is the heap's (memory.cpp), f_crt_chgdspsize the
// display family's (display.cpp), f_cnc_rdalmmsg3 the alarms'
// (cnc_alarm.cpp).

namespace tovi_sim {

void hide_function(const std::string& name, bool hidden) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  if (hidden) {
    s.hidden_functions.insert(name);
  } else {
    s.hidden_functions.erase(name);
  }
}

}  // namespace tovi_sim
