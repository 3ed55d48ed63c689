// A test header that includes a header of the parts.
#include "base/graphics.h"
#include "parts/display_list.h"
