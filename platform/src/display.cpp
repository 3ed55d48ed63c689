// display.cpp - the display unit: unit type, video modes and pages, palette,
// view origin, clip region, drawing state, the draw log and the probes.
#include "display.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "display_draw.h"
#include "sim.h"

// Keeps the state of a simulated display unit behind the C graphics calls: mode, pages, palette,
// view origin, clip region and drawing state all live in s.display. The extern "C" calls first
// pass a sync point and then take s.mu; most go on through begin_call_locked, which logs the call
// and clears the status, so a later failure mark is what _grstatus reports. set_mode_locked
// rebuilds pages and resets the drawing state, and the other calls rely on the sizes it leaves.
// The tovi_sim functions at the end read or set the same state under the lock alone, without
// logging or touching the status.
static_assert(sizeof(tovi_videoconfig) == 22);
static_assert(offsetof(tovi_videoconfig, numvideopages) == 12);
static_assert(sizeof(tovi_xycoord) == 4);

namespace tovi {

namespace {

// Bit 0x10 alone decides the large screen: type 0x10 gives 1024 x 768, type 0x01 gives 640 x 480.
bool unit_is_xga(std::uint16_t type) { return (type & 0x10) != 0; }

int unit_width(std::uint16_t type) { return unit_is_xga(type) ? 1024 : 640; }
int unit_height(std::uint16_t type) { return unit_is_xga(type) ? 768 : 480; }

// The bounds are inclusive, hence the - 1: a 640 x 480 page gets 0..639 and 0..479. Width and
// height must already hold the new size.
void reset_clip_locked(DisplayState& d) {
  d.clip_x1 = 0;
  d.clip_y1 = 0;
  d.clip_x2 = d.width - 1;
  d.clip_y2 = d.height - 1;
}

// Sets a mode the unit knows; false for any other.
bool set_mode_locked(Sim& s, int mode) {
  // The new values are gathered in locals first, so an unknown mode returns false with the display
  // state untouched.
  DisplayState& d = s.display;
  int width = 0;
  int height = 0;
  int pages = 1;
  int bpp = 0;
  if (mode == tovi_sim::kVideoGraphics) {
    const bool vga = d.vga_layout || !unit_is_xga(d.unit_type);
    width = vga ? 640 : 1024;
    height = vga ? 480 : 768;
    pages = 4;
    bpp = 8;
  } else if (mode == tovi_sim::kVideo16) {
    width = 640;
    height = 480;
    pages = 2;
    bpp = 4;
  } else if (mode != tovi_sim::kVideoConsole) {
    return false;
  }
  d.mode = mode;
  d.bits_per_pixel = bpp;
  d.page_count = pages;
  // Going to the console leaves width, height and the old pages in place, so the last picture can
  // still be read with pixel(); only page_count drops to 1.
  if (mode != tovi_sim::kVideoConsole) {
    d.width = width;
    d.height = height;
    // Fresh zeroed pages each: the old ones go first, so a mode change
    // never holds both.
    d.pages.clear();
    // One byte per pixel in both graphics modes, so a 16-colour page also takes 640 * 480 = 307200
    // bytes.
    for (int p = 0; p < pages; ++p) d.pages.emplace_back(static_cast<std::size_t>(width) * height);
  }
  // The colour and the palette are not reset here and carry over into the new mode.
  d.active = 0;
  d.visual = 0;
  d.org_x = 0;
  d.org_y = 0;
  reset_clip_locked(d);
  d.pos_x = 0;
  d.pos_y = 0;
  d.line_style = 0xFFFF;
  d.fill_solid = true;
  return true;
}

tovi_xycoord xy(int x, int y) {
  return tovi_xycoord{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
}

}  // namespace

// ---- shared with the other families ------------------------------------------

int display_width(const Sim& s) {
  // On the console the size follows the unit type alone, whatever vga_layout says; in graphics it
  // is the size the pages were made with.
  return display_in_graphics(s) ? s.display.width : unit_width(s.display.unit_type);
}

int display_height(const Sim& s) {
  return display_in_graphics(s) ? s.display.height : unit_height(s.display.unit_type);
}

void view_to_physical(const Sim& s, int* x, int* y) {
  *x += s.display.org_x;
  *y += s.display.org_y;
}

std::uint8_t* page_pixels(Sim& s, int page) {
  DisplayState& d = s.display;
  // The sign is tested before the cast, which would turn a negative page into a huge index. On the
  // console the page_count test below is skipped, so pages kept from the last graphics mode stay
  // readable.
  if (page < 0 || static_cast<std::size_t>(page) >= d.pages.size()) return nullptr;
  if (display_in_graphics(s) && page >= d.page_count) return nullptr;
  return d.pages[static_cast<std::size_t>(page)].data();
}

void draw_log_locked(Sim& s, const char* call, DrawArgs args, std::string_view text) {
  s.display.log.push(s.clock, call, args, text);
}

// Up to kInlineArgs numbers go into the record itself and longer lists into more_args. Entries of
// args past arg_count are not cleared, so readers must go by arg_count.
void DrawLog::push(std::uint32_t tick, const char* call, DrawArgs args, std::string_view text) {
  Record* r = &records_.next();
  r->tick = tick;
  r->call = call;
  r->arg_count = args.size();
  if (args.size() <= kInlineArgs) {
    std::copy(args.begin(), args.end(), r->args.begin());
    r->more_args.clear();
  } else {
    r->more_args.assign(args.begin(), args.end());
  }
  r->text.assign(text);
}

std::vector<tovi_sim::DrawCall> DrawLog::calls() const {
  std::vector<tovi_sim::DrawCall> out;
  out.reserve(records_.size());
  for (std::size_t i = 0; i < records_.size(); ++i) {
    const Record& r = records_.at(i);
    // The same limit as in push decides where the numbers are; the two tests must stay in step.
    const std::int32_t* args = r.arg_count <= kInlineArgs ? r.args.data() : r.more_args.data();
    out.push_back(tovi_sim::DrawCall{r.tick, r.call, {args, args + r.arg_count}, r.text});
  }
  return out;
}

// ---- shared inside the family ----------------------------------------------------

void begin_call_locked(Sim& s, const char* call, DrawArgs args) {
  // Clearing the status here means a call has to run its checks afterwards, or its failure would
  // be wiped out.
  draw_log_locked(s, call, args);
  s.display.status = 0;
}

void fail_call_locked(Sim& s) { s.display.status = -1; }

// Takes physical coordinates and clips first, so the row pointer is only formed for a y inside the
// clip region. An empty span, also one given with x1 > x2, returns 0.
int fill_span(Sim& s, int y, int x1, int x2) {
  DisplayState& d = s.display;
  if (!display_in_graphics(s) || y < d.clip_y1 || y > d.clip_y2) return 0;
  x1 = std::max(x1, d.clip_x1);
  x2 = std::min(x2, d.clip_x2);
  if (x1 > x2) return 0;
  std::uint8_t* row = active_row(d, y);
  const std::uint8_t c = mode_color(s, d.color);
  // The mask is tied to the page and not to the figure: row y uses byte y & 7, so neighbouring
  // fills join without a seam.
  const std::uint8_t mask = d.fill_solid ? 0xFF : d.fill_mask[static_cast<std::size_t>(y & 7)];
  if (mask == 0xFF) {
    std::memset(row + x1, c, static_cast<std::size_t>(x2 - x1 + 1));
    return x2 - x1 + 1;
  }
  if (mask == 0) return 0;
  int written = 0;
  for (int x = x1; x <= x2; ++x) {
    // The top bit is the leftmost pixel of each group of eight. For x = 10, x & 7 is 2 and bit 5
    // is tested; a mask of 0x80 writes x = 0, 8, 16 and so on.
    if ((mask >> (7 - (x & 7)) & 1) == 0) continue;
    row[x] = c;
    ++written;
  }
  return written;
}

}  // namespace tovi

using tovi::CallKind;
using tovi::Sim;

// ---- unit, modes, pages ---------------------------------------------------------

extern "C" uint16_t f_crt_gettype(void) {
  Sim& s = tovi::sim();
  s.sync_point("f_crt_gettype", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  return s.display.unit_type;
}

extern "C" int16_t f_crt_chgdspsize(int16_t size) {
  Sim& s = tovi::sim();
  s.sync_point("f_crt_chgdspsize", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  // Logged without begin_call_locked, so the status of the previous graphics call survives this
  // one.
  tovi::draw_log_locked(s, "crt_chgdspsize", {size});
  // Size 1 shows the 640 x 480 screens on the large unit from the next mode
  // change on; any other size gives the unit's own screen back.
  s.display.vga_layout = size == 1;
  return 0;
}

extern "C" int16_t f__setvideomode(int16_t mode) {
  Sim& s = tovi::sim();
  s.sync_point("f__setvideomode", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  tovi::begin_call_locked(s, "_setvideomode", {mode});
  // Must be read before set_mode_locked overwrites the mode.
  const bool was_console = s.display.mode == tovi_sim::kVideoConsole;
  if (!tovi::set_mode_locked(s, mode)) {
    tovi::fail_call_locked(s);
    return 0;
  }
  // Only a real switch from graphics to the console marks a new page start; setting the console
  // again while on it keeps the old line.
  if (mode == tovi_sim::kVideoConsole && !was_console) {
    s.console_page_line = s.console_line_number_locked();
  }
  return 1;
}

extern "C" tovi_videoconfig* f__getvideoconfig(tovi_videoconfig* config) {
  Sim& s = tovi::sim();
  s.sync_point("f__getvideoconfig", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  tovi::begin_call_locked(s, "_getvideoconfig", {});
  if (config == nullptr) {
    tovi::fail_call_locked(s);
    return nullptr;
  }
  const tovi::DisplayState& d = s.display;
  const bool graphics = tovi::display_in_graphics(s);
  const int w = tovi::display_width(s);
  const int h = tovi::display_height(s);
  *config = tovi_videoconfig{};
  // The console reports no pixels or colours, but still a text grid from the unit's size in 8 x 16
  // cells: 1024 x 768 gives 128 columns and 48 rows, 640 x 480 gives 80 and 30.
  config->numxpixels = static_cast<int16_t>(graphics ? w : 0);
  config->numypixels = static_cast<int16_t>(graphics ? h : 0);
  config->numtextcols = static_cast<int16_t>(w / 8);
  config->numtextrows = static_cast<int16_t>(h / 16);
  config->numcolors = static_cast<int16_t>(graphics ? 1 << d.bits_per_pixel : 0);
  config->bitsperpixel = static_cast<int16_t>(d.bits_per_pixel);
  config->numvideopages = static_cast<int16_t>(d.page_count);
  config->mode = static_cast<int16_t>(d.mode);
  return config;
}

extern "C" int16_t f__setactivepage(int16_t page) {
  Sim& s = tovi::sim();
  s.sync_point("f__setactivepage", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  tovi::begin_call_locked(s, "_setactivepage", {page});
  tovi::DisplayState& d = s.display;
  // On the console page_count is 1, so page 0 is accepted there too.
  if (page < 0 || page >= d.page_count) {
    tovi::fail_call_locked(s);
    return -1;
  }
  const int previous = d.active;
  d.active = page;
  return static_cast<int16_t>(previous);
}

extern "C" int16_t f__setvisualpage(int16_t page) {
  Sim& s = tovi::sim();
  s.sync_point("f__setvisualpage", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  tovi::begin_call_locked(s, "_setvisualpage", {page});
  tovi::DisplayState& d = s.display;
  // The shown page is independent of the active one, so a program can draw on one page while
  // another is visible.
  if (page < 0 || page >= d.page_count) {
    tovi::fail_call_locked(s);
    return -1;
  }
  const int previous = d.visual;
  d.visual = page;
  return static_cast<int16_t>(previous);
}

extern "C" int16_t f__remapallpalette(const uint32_t* palette256) {
  Sim& s = tovi::sim();
  s.sync_point("f__remapallpalette", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  tovi::begin_call_locked(s, "_remapallpalette", {});
  // A null table fails the call and leaves the palette as it was.
  if (palette256 == nullptr) {
    tovi::fail_call_locked(s);
    return -1;
  }
  // Channels keep their 6 bits; the spare bits of each word are dropped.
  for (std::size_t i = 0; i < 256; ++i) s.display.palette[i] = palette256[i] & 0x3F3F3F;
  return 0;
}

// ---- view and clip ----------------------------------------------------------------

extern "C" tovi_xycoord f__setvieworg(int16_t x, int16_t y) {
  Sim& s = tovi::sim();
  s.sync_point("f__setvieworg", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  tovi::begin_call_locked(s, "_setvieworg", {x, y});
  tovi::DisplayState& d = s.display;
  const tovi_xycoord previous = tovi::xy(d.org_x, d.org_y);
  // Only later calls see the new origin. The clip region is held in physical coordinates and does
  // not move with it.
  d.org_x = x;
  d.org_y = y;
  return previous;
}

extern "C" tovi_xycoord f__getviewcoord(int16_t x, int16_t y) {
  Sim& s = tovi::sim();
  // Read with every touch a loop takes, also while a finger rests on the
  // panel: a poll, so that such a loop still moves the clock.
  s.sync_point("f__getviewcoord", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  tovi::begin_call_locked(s, "_getviewcoord", {x, y});
  // The inverse of view_to_physical: with an origin of 20, physical x 100 becomes view x 80.
  return tovi::xy(x - s.display.org_x, y - s.display.org_y);
}

extern "C" void f__setcliprgn(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  Sim& s = tovi::sim();
  s.sync_point("f__setcliprgn", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  tovi::begin_call_locked(s, "_setcliprgn", {x1, y1, x2, y2});
  tovi::DisplayState& d = s.display;
  // Corners in any order; the region never reaches outside the page.
  d.clip_x1 = std::max<int>(std::min(x1, x2), 0);
  // The corners are taken as physical, without the view origin. A region wholly off the page ends
  // up empty: x from 700 to 800 on a 640 wide page gives 700..639, which no pixel passes.
  d.clip_y1 = std::max<int>(std::min(y1, y2), 0);
  d.clip_x2 = std::min<int>(std::max(x1, x2), d.width - 1);
  d.clip_y2 = std::min<int>(std::max(y1, y2), d.height - 1);
}

// ---- drawing state ------------------------------------------------------------------

extern "C" int16_t f__setcolor(int16_t color) {
  Sim& s = tovi::sim();
  s.sync_point("f__setcolor", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  tovi::begin_call_locked(s, "_setcolor", {color});
  const int previous = s.display.color;
  // Only the low 8 bits are kept, so 0x1FF becomes 255. The cut to 4 bits in 16-colour mode
  // happens when a pixel is stored, so the value returned next time is still the 8-bit one.
  s.display.color = static_cast<std::uint8_t>(color);
  return static_cast<int16_t>(previous);
}

extern "C" tovi_xycoord f__moveto(int16_t x, int16_t y) {
  Sim& s = tovi::sim();
  s.sync_point("f__moveto", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  tovi::begin_call_locked(s, "_moveto", {x, y});
  tovi::DisplayState& d = s.display;
  const tovi_xycoord previous = tovi::xy(d.pos_x, d.pos_y);
  // The position stays in view coordinates; f__lineto adds the origin in force when it draws.
  d.pos_x = x;
  d.pos_y = y;
  return previous;
}

extern "C" void f__setlinestyle(uint16_t mask) {
  Sim& s = tovi::sim();
  s.sync_point("f__setlinestyle", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  tovi::begin_call_locked(s, "_setlinestyle", {mask});
  s.display.line_style = mask;
}

extern "C" void f__setfillmask(const uint8_t* mask8) {
  Sim& s = tovi::sim();
  s.sync_point("f__setfillmask", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  // The eight mask bytes are logged as numbers; a null mask logs none.
  std::vector<std::int32_t> args;
  if (mask8 != nullptr) args.assign(mask8, mask8 + 8);
  tovi::begin_call_locked(s, "_setfillmask", args);
  tovi::DisplayState& d = s.display;
  // Null means a solid fill. The old mask bytes then stay in fill_mask, but fill_solid keeps them
  // from being used.
  d.fill_solid = mask8 == nullptr;
  if (mask8 != nullptr) std::memcpy(d.fill_mask.data(), mask8, 8);
}

extern "C" int16_t f__grstatus(void) {
  Sim& s = tovi::sim();
  s.sync_point("f__grstatus", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  // A read of the status: logged, but it leaves the status as it is.
  tovi::draw_log_locked(s, "_grstatus", {});
  return s.display.status;
}

// ---- control interface ------------------------------------------------------------------

namespace tovi_sim {

void set_unit_type(std::uint16_t type) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  // Existing pages keep their size; the new type shapes graphics pages from the next mode change
  // on, while the console size follows at once.
  s.display.unit_type = type;
}

std::uint16_t unit_type() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.display.unit_type;
}

int video_mode() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.display.mode;
}

int active_page() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.display.active;
}

int visual_page() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.display.visual;
}

int screen_width() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return tovi::display_width(s);
}

int screen_height() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return tovi::display_height(s);
}

int pixel(int page, int x, int y) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  const tovi::DisplayState& d = s.display;
  const std::uint8_t* p = tovi::page_pixels(s, page);
  // Gives -1 for a bad page or point, which no stored byte can equal. The result is the colour
  // index, not the palette entry.
  if (p == nullptr || x < 0 || y < 0 || x >= d.width || y >= d.height) return -1;
  return p[static_cast<std::size_t>(y) * d.width + x];
}

// Takes no lock of its own, as both calls lock s.mu themselves.
int visual_pixel(int x, int y) { return pixel(visual_page(), x, y); }

std::array<std::uint32_t, 256> palette() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.display.palette;
}

// Returns copies of the records, so the result stays valid after clear_draw_log.
std::vector<DrawCall> draw_log() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.display.log.calls();
}

void clear_draw_log() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.display.log.clear();
}

}  // namespace tovi_sim
