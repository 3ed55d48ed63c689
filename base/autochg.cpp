// autochg.cpp - the records of the automatic screen change.
#include "base/autochg.h"

AutoChgCntl dramAutoChgCntl = {
    0, {}, {{-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}}, 0, 0, {}, 0};

AutoChgRequest autochg_req = {};
