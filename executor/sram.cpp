// sram.cpp - the parameter control block kept over power cycles.
#include "executor/sram.h"

std::uint8_t Qvprmcntl[kQvprmcntlSize] = {};
