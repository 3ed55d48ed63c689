// redraw_bench - CPU time of the button and lamp state machine on a screen of
// 200 displayed parts (100 buttons, 100 lamps, each bound to a PMC bit and
// drawn as a filled, framed box): a full redraw of every part, and a pass of
// the screen loop's part refreshes in which one lamp changes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/process_cpu.h"
#include "bench/ratio_report.h"
#include "base/def_tables.h"
#include "base/graphics.h"
#include "base/part_records.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/startup_config.h"
#include "base/tsw_records.h"
#include "parts/button_lamp.h"
#include "parts/display_list.h"
#include "parts/part_id.h"
#include "parts/part_redraw.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

constexpr int kParts = 200;
constexpr int kColumns = 10;
constexpr std::int16_t kWidth = 60;
constexpr std::int16_t kHeight = 40;
constexpr int kAreaR = 5;
constexpr int kRepetitions = 3000;

// The drawing of one part state: fill colour, filled box, line colour, frame.
struct PartDrawing {
  std::int16_t box[12];    // filled quadrilateral: count 5, five points, border colour
  std::int16_t frame[11];  // polyline: count 5, five points
  DisplayListEntry entries[4];
  DisplayList list;
};

void build_drawing(PartDrawing& d, std::uint8_t fill, PartId id) {
  const std::int16_t x2 = kWidth - 1;
  const std::int16_t y2 = kHeight - 1;
  const std::int16_t box[12] = {5, 0, 0, x2, 0, x2, y2, 0, y2, 0, 0, 7};
  const std::int16_t frame[11] = {5, 0, 0, x2, 0, x2, y2, 0, y2, 0, 0};
  std::copy(std::begin(box), std::end(box), d.box);
  std::copy(std::begin(frame), std::end(frame), d.frame);
  d.entries[0] = {qv_pcolr, &pcolr_map[fill], fill, 0, 0, id};
  d.entries[1] = {qv_fpolygon, d.box, -1, 0, 0, id};
  d.entries[2] = {qv_lcolr, &lcolr_map[7], 7, 0, 0, id};
  d.entries[3] = {qv_line, d.frame, -1, 0, 0, id};
  d.list = DisplayList{d.entries, 4, id, {}};
}

struct Screen {
  std::vector<DispPartRec> parts = std::vector<DispPartRec>(kParts);
  std::vector<PartEdge> edges = std::vector<PartEdge>(kParts);
  std::vector<PartPos> positions = std::vector<PartPos>(kParts);
  std::vector<PartDrawing> on = std::vector<PartDrawing>(kParts);
  std::vector<PartDrawing> off = std::vector<PartDrawing>(kParts);
  DispPartCond conds[2] = {{kCondTestBit, kCondOnSet | 0x01, 2, 0}, {kCondTestAlways, 0, 1, 0}};
  DispPartsList list{kParts, nullptr, nullptr};
};

void build_part(Screen& s, int i) {
  DispPartRec& p = s.parts[i];
  p.signal.location = SignalLocation::pmc_at(pmc_addr_pack(kAreaR, i));
  p.signal.flags = kSignalPmc;
  p.width = kWidth;
  p.height = kHeight;
  p.id = PartId{kRoleLive, static_cast<std::uint8_t>(i < kParts / 2 ? 3 : 5),
                static_cast<std::int16_t>(i)};
  s.positions[i] = PartPos{static_cast<std::int16_t>((i % kColumns) * (kWidth + 2)),
                           static_cast<std::int16_t>((i / kColumns) * (kHeight / 2))};
  p.pos_count = 1;
  p.positions = &s.positions[i];
  p.cond_count = 2;
  p.conds = s.conds;
  p.kind = i < kParts / 2 ? 0 : kPartLamp;
  for (PartSignal* sig :
       {&p.group_signal, &p.invert_signal, &p.enable_signal, &p.inhibit_signal, &p.blink_signal}) {
    sig->bit = -1;
  }
  p.call_option = 255;
  std::snprintf(p.text, sizeof p.text, "NULL");
  std::snprintf(p.short_text, sizeof p.short_text, "NULL");
  p.option2 = -1;
  p.interlock_bit = kNoActBitNone;
  build_drawing(s.on[i], 2, p.id);
  build_drawing(s.off[i], 4, p.id);
  p.on_view = &s.on[i].list;
  p.off_view = &s.off[i].list;
}

void set_up_controller() {
  tovi_sim::reset();
  f__setvideomode(TOVI_VIDEO_GRAPHICS);
  ScreenWidth = 640;
  ScreenHeight = 480;
  Max_Op_Sc = 1;
  op_scrn = 0;
  alloc_def_tables(1);
  tsw_list = static_cast<TswListRow*>(f_calloc(1, sizeof(TswListRow)));
  reset_color_maps();
}

}  // namespace

int main() {
  qvbench::report_floor("redraw_bench");
  set_up_controller();
  Screen s;
  for (int i = 0; i < kParts; ++i) build_part(s, i);
  s.list.parts = s.parts.data();
  FieldCtx ctx{};

  // A full redraw: every edge cleared, as on the first drawing of a screen.
  // The warm-up fills the simulation's draw log to its limit, so that the
  // figures show its steady state (records reused, no fresh memory).
  const auto full_redraw = [&s] {
    for (PartEdge& e : s.edges) e.action = 0;
    update_touch_parts(&s.list, s.edges.data());
  };
  tovi_sim::clear_draw_log();
  full_redraw();
  const std::size_t calls = std::max<std::size_t>(tovi_sim::draw_log().size(), 1);
  for (std::size_t r = 0; r < tovi_sim::kDrawLogLimit / calls; ++r) full_redraw();
  double start = qvbench::process_cpu_us();
  for (int r = 0; r < kRepetitions; ++r) full_redraw();
  const double full = (qvbench::process_cpu_us() - start) / kRepetitions;

  // One lamp changes between passes; the pass runs the part refreshes of
  // the screen loop in their order.
  constexpr int kLamp = kParts - 1;
  start = qvbench::process_cpu_us();
  for (int r = 0; r < kRepetitions; ++r) {
    tovi_sim::pmc_set_byte(1, kAreaR, kLamp, static_cast<std::uint8_t>(r & 1));
    field_attr_update(cur_field_attr_list());
    field_str_update(cur_field_str_list());
    redraw_changed_parts(0, op_scrn, &ctx);
    update_touch_parts(&s.list, s.edges.data());
  }
  const double one = (qvbench::process_cpu_us() - start) / kRepetitions;

  // The same pass with nothing changed: what reading the signals costs.
  start = qvbench::process_cpu_us();
  for (int r = 0; r < kRepetitions; ++r) {
    field_attr_update(cur_field_attr_list());
    field_str_update(cur_field_str_list());
    redraw_changed_parts(0, op_scrn, &ctx);
    update_touch_parts(&s.list, s.edges.data());
  }
  const double idle = (qvbench::process_cpu_us() - start) / kRepetitions;

  qvbench::report("full redraw of 200 parts", full, "us", 1);
  qvbench::report("pass with one lamp changed (200 parts)", one, "us", 1);
  qvbench::report("pass with no part changed (200 parts)", idle, "us", 1);
  return qvbench::exit_code();
}
