// state_pmc.h - the simulated controller's state of one family: PMC units, areas, transfers, write log, failure injection, ladder.
#ifndef QV_PLATFORM_STATE_PMC_H
#define QV_PLATFORM_STATE_PMC_H

#pragma GCC visibility push(hidden)

namespace tovi {

struct PmcState {};

}  // namespace tovi

#pragma GCC visibility pop

#endif
