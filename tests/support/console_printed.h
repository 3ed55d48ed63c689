// console_printed.h - the simulated console's text without its escape
// sequences: what a test compares when only the printed words matter (the
// redraw after a screen load resets the console attributes).
#ifndef QV_TESTS_SUPPORT_CONSOLE_PRINTED_H
#define QV_TESTS_SUPPORT_CONSOLE_PRINTED_H

#include <string>

#include "support/printed_text.h"
#include "tovi_sim.h"

namespace qvtest {

inline std::string console_printed() { return printed_text(tovi_sim::console_text()); }

}  // namespace qvtest

#endif
