// A script file that climbs to the parts, for the check's own test.
#include "script/stray.h"
#include "parts/data_field.h"
