// Stand-ins for the scripting services that the base services and the
// executor call. Each keeps the interface of the real one, declared in its
// module's header, and gives its neutral answer.
#include <cstdint>

#include "script/debug_settings.h"

// ---- debugger ----
int debug_settings_load(int* /*line*/) { return 0; }
int debug_pmc_command() { return -1; }
