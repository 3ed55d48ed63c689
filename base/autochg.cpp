// autochg.cpp - the records of the automatic screen change.
#include "base/autochg.h"

namespace {

constexpr AutoChgCntl kAutoChgPowerOn = {
    0, {}, {{-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}}, 0, 0, {}, 0};

}  // namespace

AutoChgCntl dramAutoChgCntl = kAutoChgPowerOn;

AutoChgRequest autochg_req = {};

void autochg_reset() {
  dramAutoChgCntl = kAutoChgPowerOn;
  autochg_req = {};
}
