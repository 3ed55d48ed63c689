// debug_settings.h - the debug settings file and the PMC debug command word.
#ifndef QV_SCRIPT_DEBUG_SETTINGS_H
#define QV_SCRIPT_DEBUG_SETTINGS_H

// Error codes of debug_settings_load.
constexpr int kDebugSettingsMemory = 100;
constexpr int kDebugSettingsFormat = 101;
constexpr int kDebugSettingsVersion = 102;

// Reads "QVDEBUG.TXT" from drive B:, else A:: 0, or an error code with
// *line the line where it arose.
int debug_settings_load(int* line);
// Runs the debug commands requested in the PMC command word and acknowledges
// them: -1 when no command word is configured, else the PMC write's result.
int debug_pmc_command();

#endif
