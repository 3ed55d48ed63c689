// disp_parts.h - displayed parts of a screen built by hand: each part's on
// view logs "<name> on" and its off view "<name> off" (recording_list.h), so a
// test sees which part the state machine drew in which state.
#ifndef QV_TESTS_SUPPORT_DISP_PARTS_H
#define QV_TESTS_SUPPORT_DISP_PARTS_H

#include <cstring>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/def_tables.h"
#include "base/part_records.h"
#include "parts/part_id.h"
#include "support/recording_list.h"

namespace qvtest {

// Condition rows of a plain button: state 2 while bit 0 is on, else state 1.
constexpr DispPartCond kOnWhileBit0{kCondTestBit, kCondOnSet | 0x01, 2, 0};
constexpr DispPartCond kOffOtherwise{kCondTestAlways, 0, 1, 0};

inline SignalRef memory_signal(std::uint8_t* byte, std::uint32_t size = 1) {
  SignalRef r;
  r.location = SignalLocation::memory(byte, size);
  r.flags = kSignalMemory;
  return r;
}

inline SignalRef pmc_signal(int type, int address) {
  SignalRef r;
  r.location = SignalLocation::pmc_at(pmc_addr_pack(type, address));
  r.flags = kSignalPmc;
  return r;
}

class DispParts {
 public:
  static constexpr int kMax = 8;
  static constexpr std::uint8_t kClassButton = 3;

  // A part of kind whose main signal is signal, standing at (x, y) with a
  // size of width x height; no other signal, no call text, role 1.
  DispPartRec& add(const char* name, std::int16_t kind, const SignalRef& signal,
                   std::initializer_list<DispPartCond> conds = {kOnWhileBit0, kOffOtherwise},
                   std::int16_t x = 0, std::int16_t y = 0, std::int16_t width = 40,
                   std::int16_t height = 20) {
    const int i = count++;
    DispPartRec& p = parts[i];
    p = DispPartRec{};
    p.signal = signal;
    p.width = width;
    p.height = height;
    p.signal_bit = -1;
    p.id = PartId{kRoleLive, kClassButton, static_cast<std::int16_t>(i + 1)};
    p.on_view = lists.list({std::string(name) + " on"}, p.id);
    p.off_view = lists.list({std::string(name) + " off"}, p.id);
    positions[i][0] = PartPos{x, y};
    p.pos_count = 1;
    p.positions = positions[i];
    std::vector<DispPartCond>& rows = conds_.emplace_back(conds);
    p.cond_count = static_cast<std::int16_t>(rows.size());
    p.conds = rows.data();
    p.kind = kind;
    for (PartSignal* s : {&p.group_signal, &p.invert_signal, &p.enable_signal, &p.inhibit_signal,
                          &p.blink_signal}) {
      s->bit = -1;
    }
    p.call_option = 255;
    std::strcpy(p.text, kPartNoText);
    std::strcpy(p.short_text, kPartNoText);
    p.option2 = -1;
    p.saved_color = -1;
    p.saved_back = -1;
    p.interlock_bit = kNoActBitNone;
    edges[i] = PartEdge{};
    return p;
  }

  DispPartsList list() { return DispPartsList{static_cast<std::int16_t>(count), parts, nullptr}; }

  DispPartRec parts[kMax]{};
  PartEdge edges[kMax]{};
  PartPos positions[kMax][2]{};
  int count = 0;
  RecordingLists lists;

 private:
  std::deque<std::vector<DispPartCond>> conds_;
};

}  // namespace qvtest

#endif
