// state_cnc.h - the simulated controller's state of one family: CNC paths, parameters, settings, diagnosis, macro and P-code variables, system information.
#ifndef QV_PLATFORM_STATE_CNC_H
#define QV_PLATFORM_STATE_CNC_H

#pragma GCC visibility push(hidden)

namespace tovi {

struct CncState {};

}  // namespace tovi

#pragma GCC visibility pop

#endif
