// state_input.h - the simulated controller's state of one family: MDI keys, function keys, touch panel, touch ring stand-in, display owner and screen control.
#ifndef QV_PLATFORM_STATE_INPUT_H
#define QV_PLATFORM_STATE_INPUT_H

#pragma GCC visibility push(hidden)

namespace tovi {

struct InputState {};

}  // namespace tovi

#pragma GCC visibility pop

#endif
