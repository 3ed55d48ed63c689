// action_info.cpp - the part action information window.
#include "executor/action_info_internal.h"

CrtConvNames crtconv_names = {nullptr, nullptr, 0};
SwitchWalk switch_walk = {-1, 0, 0, 0, 0, 0, 0};
