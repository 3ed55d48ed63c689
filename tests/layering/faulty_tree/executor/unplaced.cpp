// An executor file whose module stands on no inner level, for the check's own test.
#include "executor/screen_tables_internal.h"
