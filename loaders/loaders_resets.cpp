// loaders_resets.cpp - the table of module resets of loaders/.
#include "loaders/loaders_resets.h"

#include "loaders/crt_reader.h"
#include "loaders/def_reader.h"
#include "loaders/drawing_records.h"
#include "loaders/record_notes_internal.h"
#include "loaders/symbol_parts.h"

namespace {

// Pairs the path of each listed module with its reset function in a constant table that the
// accessor below hands out as a span.
constexpr ModuleReset kLoadersResets[] = {
    {"loaders/crt_reader", crt_reader_reset, nullptr},
    {"loaders/def_reader", def_reader_reset, nullptr},
    {"loaders/drawing_records", drawing_records_reset, nullptr},
    {"loaders/record_notes", record_notes_reset, nullptr},
    {"loaders/symbol_parts", symbol_parts_reset, nullptr},
};

}  // namespace

// The table has static storage, so the span stays valid and owns nothing.
std::span<const ModuleReset> loaders_module_resets() { return kLoadersResets; }
