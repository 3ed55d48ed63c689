// image_fuzz.h - what the two fuzz targets of the image readers share: the
// input becomes the one member of a container, which draw_image puts on the
// 8-bit graphics screen of a reused controller. Each draw must give one of
// its results, leave channel 0 with the caller, draw nothing but what fits
// the screen and keep no heap block.
#ifndef QV_FUZZ_IMAGE_FUZZ_H
#define QV_FUZZ_IMAGE_FUZZ_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "base/archive.h"
#include "parts/images_internal.h"
#include "fuzz_support.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace qvfuzz {

// Installs data as the member name, opens the container on channel 0 as
// the display list does, runs draw and closes the channel. draw's result
// must satisfy allowed; the heap must hold what it held before.
inline void draw_member(const char* name, std::string_view data,
                        const std::function<int()>& draw,
                        const std::function<bool(int)>& allowed) {
  reused_controller();
  install_members({{name, data}});
  run_to_stop([&] {
    if (archive_open_member(ZelDatFile, "", 0) != kArchiveOk) return;
    const std::size_t heap = tovi_sim::heap_used();
    const int result = draw();
    check(allowed(result), "the image reader gives one of its results");
    // Decoded pictures kept for the next draw are given back first: what
    // is left after that is a leak.
    images_reset();
    check(tovi_sim::heap_used() == heap, "the image reader keeps no heap block");
    archive_close(0);
  });
}

}  // namespace qvfuzz

#endif
