// env_settings.h - the environment settings read from the members
// "QVintenv.dat", "QVintev2.dat" and "qvcmnenv.dat".
#ifndef QV_BASE_ENV_SETTINGS_H
#define QV_BASE_ENV_SETTINGS_H

#include "base/signals.h"

// The press-feedback bit, set around popups and key input; type -1 while not
// configured.
extern PmcSignalDesc intenv_sig3;

#endif
