// state_display.h - the simulated controller's state of one family: unit type, pages, palette, figures, images, screenshots, draw log.
#ifndef QV_PLATFORM_STATE_DISPLAY_H
#define QV_PLATFORM_STATE_DISPLAY_H

#pragma GCC visibility push(hidden)

namespace tovi {

struct DisplayState {};

}  // namespace tovi

#pragma GCC visibility pop

#endif
