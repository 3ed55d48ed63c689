// env_settings.cpp - the environment settings.
#include "base/env_settings.h"

PmcSignalDesc intenv_sig3 = {kPmcSignalNone, 0, 0};
