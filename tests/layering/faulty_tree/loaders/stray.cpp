// A loaders file that climbs to the executor, for the check's own test.
#include "loaders/stray.h"
#include "executor/task_entry.h"
