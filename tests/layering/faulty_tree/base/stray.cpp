// A base file that breaks the rules of base/, for the check's own test.
#include "base/stray.h"
#include "executor/task_entry.h"
#include <tovi_sim.h>
#include "loaders/def_reader.h"
