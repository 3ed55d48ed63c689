// A parts file that breaks the rules of the upper folders, for the check's own test.
#include "parts/stray.h"
#include "executor/task_entry.h"
#include "datafunc/call_text_internal.h"
#include "loaders/crt_reader.h"
