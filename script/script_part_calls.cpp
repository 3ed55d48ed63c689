// script_part_calls.cpp - the record of the part properties that the script
// modules call, and its safe defaults.
#include "script/script_part_calls.h"

#include <cstdio>

#include "base/alloc.h"
#include "tovi.h"

namespace {

// The answer of the defaults: the change or read is refused.
constexpr std::int32_t kRefused = -11;
constexpr std::size_t kRefusedTextSize = 4;

int refuse_change(std::int32_t /*screen*/, const char* /*part_id*/, std::int32_t /*code*/,
                  const char* /*value_text*/, std::int32_t /*value*/, int /*task_index*/) {
  return kRefused;
}

std::int32_t* refused_value(std::int32_t /*screen*/, const char* /*part_id*/,
                            std::int32_t /*code*/) {
  auto* block = static_cast<std::int32_t*>(checked_calloc(1, sizeof(std::int32_t)));
  block[0] = kRefused;
  return block;
}

char* refused_text(std::int32_t /*screen*/, const char* /*part_id*/, std::int32_t /*code*/,
                   std::int32_t /*item*/) {
  auto* text = static_cast<char*>(checked_calloc(kRefusedTextSize, 1));
  std::snprintf(text, kRefusedTextSize, "%d", kRefused);
  return text;
}

void free_result(void* result) {
  if (result != nullptr) f_free(result);
}

constexpr ScriptPartCalls kDefaults = {refuse_change, refused_value, refused_text, free_result};

}  // namespace

constinit ScriptPartCalls script_part_calls = kDefaults;

void script_part_calls_reset() { script_part_calls = kDefaults; }
