// A test of datafunc/ that reaches the parts through a test header.
#include "datafunc/call_text.h"
#include "support/stray_fixture.h"
