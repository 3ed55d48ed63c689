// Stand-ins for executor services that are not built yet. Each keeps the
// interface of the real one and gives the neutral answer; the list shrinks as
// the services are built.
#include "executor/power_on.h"
#include "executor/screen_load.h"

// ---- words of the power-on sequence and the screen loaders ----
// Automatic change disabled and its signals not configured, until the
// power-on sequence and the settings reader fill them.
AutoChgCntl dramAutoChgCntl = {
    0, {}, {{-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}}, 0, 0, {}, 0};
std::uint8_t ctrlnum_info[kCtrlNumInfoSize] = {};
