// drv_version.cpp - the version text of the driver.
#include "executor/drv_version.h"

namespace {

constexpr char kDriverVersion[] = "RK64-09.7";

}  // namespace

const char* GetDrvVersion() { return kDriverVersion; }
