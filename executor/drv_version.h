// drv_version.h - the version text of the driver.
#ifndef QV_EXECUTOR_DRV_VERSION_H
#define QV_EXECUTOR_DRV_VERSION_H

// Version text of the driver.
const char* GetDrvVersion();

#endif
