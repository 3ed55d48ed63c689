// state_display.h - the simulated controller's state of one family: unit type, pages, palette,
// figures, images, screenshots, draw log.
#ifndef QV_PLATFORM_STATE_DISPLAY_H
#define QV_PLATFORM_STATE_DISPLAY_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ring_log.h"
#include "tovi_sim/display.h"

#pragma GCC visibility push(hidden)

namespace tovi {

// 3-3-2 palette: index i has red level (i >> 5) & 7, green (i >> 2) & 7, blue
// i & 3, each stretched to 6 bits; words {R bits 0-7, G 8-15, B 16-23}.
constexpr std::array<std::uint32_t, 256> palette_332() {
  std::array<std::uint32_t, 256> p{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    const std::uint32_t r = ((i >> 5) & 7) * 63 / 7;
    const std::uint32_t g = ((i >> 2) & 7) * 63 / 7;
    const std::uint32_t b = (i & 3) * 63 / 3;
    p[i] = r | g << 8 | b << 16;
  }
  return p;
}

using tovi_sim::kDrawLogLimit;

// The number arguments of a graphics call, borrowed for the call's duration
// (a braced list at the call site or a vector); a parameter type only, never
// kept.
class DrawArgs {
 public:
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winit-list-lifetime"
#endif
  // The list's array lives to the end of the call expression that passes it.
  DrawArgs(std::initializer_list<std::int32_t> list) : data_(list.begin()), size_(list.size()) {}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
  DrawArgs(const std::vector<std::int32_t>& v) : data_(v.data()), size_(v.size()) {}
  const std::int32_t* begin() const { return data_; }
  const std::int32_t* end() const { return data_ + size_; }
  std::size_t size() const { return size_; }

 private:
  const std::int32_t* data_;
  std::size_t size_;
};

// The draw log as kept: a ring of records that are overwritten in place once
// it is full, so that logging a call allocates nothing in the steady state.
// A record keeps the call's name as the literal it was given and its first
// arguments in place; only longer lists and texts use the heap.
class DrawLog {
 public:
  void push(std::uint32_t tick, const char* call, DrawArgs args, std::string_view text);
  std::vector<tovi_sim::DrawCall> calls() const;  // oldest first
  std::size_t size() const { return records_.size(); }
  void clear() { records_.clear(); }

 private:
  static constexpr std::size_t kInlineArgs = 10;
  struct Record {
    std::uint32_t tick = 0;
    const char* call = "";
    std::size_t arg_count = 0;
    std::array<std::int32_t, kInlineArgs> args{};
    std::vector<std::int32_t> more_args;  // every argument, when there are more than fit
    std::string text;
  };
  RingLog<Record> records_{kDrawLogLimit};
};

// Allocator of a page's pixels: its blocks come zeroed from calloc (a large
// one as fresh pages of the system, written only where something is drawn)
// and its elements are left as they come, so a new page is neither filled
// nor copied.
template <typename T>
struct ZeroedPixels {
  using value_type = T;
  ZeroedPixels() = default;
  template <typename U>
  ZeroedPixels(const ZeroedPixels<U>&) noexcept {}
  T* allocate(std::size_t n) {
    void* p = std::calloc(n != 0 ? n : 1, sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) noexcept { std::free(p); }
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <typename U>
  bool operator==(const ZeroedPixels<U>&) const noexcept {
    return true;
  }
};

using PagePixels = std::vector<std::uint8_t, ZeroedPixels<std::uint8_t>>;

struct DisplayState {
  std::uint16_t unit_type = tovi_sim::kUnitVga;
  bool vga_layout = false;  // crt_chgdspsize(1): the next graphics mode is 640 x 480

  // Video mode and its pages (allocated by the first graphics mode; kept
  // while the console is shown, cleared by every mode change).
  int mode = tovi_sim::kVideoConsole;
  int width = 0;  // page size of the current graphics mode
  int height = 0;
  int page_count = 1;
  int bits_per_pixel = 0;
  std::vector<PagePixels> pages;
  int active = 0;
  int visual = 0;
  std::array<std::uint32_t, 256> palette = palette_332();

  // View origin (physical position of view 0,0) and the clip region
  // (physical, inclusive, inside the page).
  int org_x = 0;
  int org_y = 0;
  int clip_x1 = 0;
  int clip_y1 = 0;
  int clip_x2 = -1;
  int clip_y2 = -1;

  // Drawing state: colour (low 8 bits), position (view coordinates), line
  // style, fill mask (solid when fill_solid).
  std::uint8_t color = 255;
  int pos_x = 0;
  int pos_y = 0;
  std::uint16_t line_style = 0xFFFF;
  bool fill_solid = true;
  std::array<std::uint8_t, 8> fill_mask{};

  std::int16_t status = 0;  // result of the last graphics call (_grstatus)

  DrawLog log;
};

}  // namespace tovi

#pragma GCC visibility pop

#endif
