// mruby_image_fuzz.cpp - fuzz target of the mruby image loader of the
// runtime's interpreter state: each input is read as an image twice, as it
// is (its size field may disagree with its length) and with its size field
// set to its length, so that a damaged image of the right length reaches the
// sections. As in the runtime, only an image the image check accepts reaches
// mruby's loader. A loaded image is released unrun: mruby does not check the
// bytecode of an image it loaded, so images come from the runtime's own mrbc.
#include <mruby.h>
#include <mruby/dump.h>
#include <mruby/irep.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "script/mruby_image_check.h"
#include "script/runners.h"

namespace {

// Offset and width of the image's size field (big-endian) in its header.
constexpr std::size_t kSizeOffset = 8;
constexpr std::size_t kSizeWidth = 4;

mrb_state* state() {
  static mrb_state* mrb = [] {
    mrbMemoryCap = 4u << 20;
    qvfuzz::check(script_state_open(0) == 0, "the interpreter opens");
    return script_mrb_state(0);
  }();
  return mrb;
}

// Checks the image, reads it and releases it; the collection after it walks the
// state, so that a block the loader left dangling shows.
void load(mrb_state* mrb, const std::uint8_t* data, std::size_t size) {
  if (!mruby_image_check(data, size)) return;
  mrb_irep* irep = mrb_read_irep_buf(mrb, data, size);
  if (irep != nullptr) mrb_irep_decref(mrb, irep);
  mrb->exc = nullptr;
  mrb_full_gc(mrb);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mrb_state* mrb = state();
  load(mrb, data, size);
  if (size >= kSizeOffset + kSizeWidth) {
    std::vector<std::uint8_t> sized(data, data + size);
    for (std::size_t i = 0; i < kSizeWidth; ++i) {
      sized[kSizeOffset + i] = static_cast<std::uint8_t>(size >> (8 * (kSizeWidth - 1 - i)));
    }
    load(mrb, sized.data(), sized.size());
  }
  return 0;
}
