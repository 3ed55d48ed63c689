// state_text.h - the simulated controller's state of one family: positioned texts, fonts, text log.
#ifndef QV_PLATFORM_STATE_TEXT_H
#define QV_PLATFORM_STATE_TEXT_H

#pragma GCC visibility push(hidden)

namespace tovi {

struct TextState {};

}  // namespace tovi

#pragma GCC visibility pop

#endif
