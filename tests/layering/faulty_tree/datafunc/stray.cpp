// A datafunc file that climbs to the scripts, for the check's own test.
#include "datafunc/stray.h"
#include "script/script_values.h"
