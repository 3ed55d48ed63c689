// A test of base/ that includes a header of the executor.
#include "base/archive.h"
#include "executor/task_entry.h"
