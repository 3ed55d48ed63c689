// A base file that breaks every layering rule, for the check's own test.
#include "base/stray.h"
#include "executor/fatal.h"
#include <tovi_sim.h>
#include "executor/main_loop_internal.h"
