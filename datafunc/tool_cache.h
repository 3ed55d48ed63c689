// tool_cache.h - the tool management cache: one block of the CNC's tool
// records, read once by "fetchtool" and picked field by field by "rdtool".
// Semaphore 254 guards it (the script interpreters of other tasks reach it
// through the same functions).
#ifndef QV_DATAFUNC_TOOL_CACHE_H
#define QV_DATAFUNC_TOOL_CACHE_H

#include <cstddef>
#include <cstdint>

#include "base/export.h"

constexpr int kToolRecordSize = 220;

// The header of the cache; the records follow it, room for `asked` of them.
struct ToolMngCache {
  std::int16_t first;  // tool number of the first record
  std::int16_t asked;  // records asked for
  std::int16_t read;   // records the CNC gave
  std::int16_t unused;
};
static_assert(sizeof(ToolMngCache) == 8);
constexpr std::size_t kToolCacheHeader = sizeof(ToolMngCache);

// The cache (null when no block is cached).
extern "C" QV_EXPORT ToolMngCache* pToolMngTable;

// Result codes of fetchtool besides the platform's.
constexpr int kToolCountBad = 2;
constexpr int kToolNoMemory = -6;

// The bodies of the rows "fetchtool", "rdtool", "unfetchtool", "wrtool" and
// "deltool".
int fetchtool(std::int32_t first, std::int32_t count, std::int32_t path);
std::int32_t rdtool(std::int32_t tool, std::int32_t selector);
void unfetchtool();
int wrtool(std::int32_t tool, std::int32_t item, std::int32_t value, std::int32_t path);
int deltool(std::int32_t a, std::int32_t b, std::int32_t path);

// The tool management records freed.
void tool_cache_reset();

#endif
