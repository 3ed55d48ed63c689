// state_input.h - the simulated controller's state of one family: MDI keys, function keys, touch
// panel, touch ring stand-in, display owner and screen control.
#ifndef QV_PLATFORM_STATE_INPUT_H
#define QV_PLATFORM_STATE_INPUT_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <utility>
#include <vector>

#include "tovi_sim/input.h"

#pragma GCC visibility push(hidden)

namespace tovi {

constexpr std::size_t kInputLogLimit = 100000;    // oldest entries go first beyond this
constexpr std::size_t kTouchBacklogLimit = 256;   // touches beyond are dropped (logged)
constexpr std::size_t kFunctionKeyQueueSize = 8;  // function keys beyond are dropped
constexpr int kMaxUserScreens = 256;

// One entry of the touch ring as the stand-in writes it.
struct TouchEntry {
  std::uint32_t state = 0;
  std::uint32_t x = 0;
  std::uint32_t y = 0;
};

struct InputState {
  // ---- MDI keys ----
  std::deque<std::uint16_t> keys;  // delivered to the user screens, not read yet
  tovi_sim::KeyRepeat repeat;
  // The key held now: delivered again by repeat events of the same hold id
  // until the clock reaches release.
  std::uint16_t held = 0;
  std::uint32_t held_release = 0;
  std::uint64_t hold_id = 0;
  std::deque<std::uint8_t> function_keys;  // indexes 0..7 for f_crt_readfkey

  // ---- touch panel and ring stand-in ----
  bool touched = false;
  int touch_x = 0;
  int touch_y = 0;
  bool press_in_ring = false;      // the current press went to the ring (its release follows)
  std::uint32_t* ring = nullptr;   // drmTplQue as 50 words
  std::deque<TouchEntry> backlog;  // entries waiting for room in the ring
  bool ring_hook_added = false;    // a tick hook retries the backlog

  // ---- display owner and screen control ----
  tovi_sim::DisplayOwner owner = tovi_sim::DisplayOwner::kUser;
  bool keys_to_user = true;
  bool new_screen = false;
  bool never_reports = false;
  bool cnc_screen_request = false;
  std::uint16_t pcinfo = 0;
  std::int32_t current_screen = 0;
  std::vector<std::int32_t> user_screens;
  std::map<std::pair<int, int>, tovi_sim::SoftKey> soft_keys;  // by (group, key)
  bool graphics_open = false;
  int crt_mode = -1;
  int crt_switch = -1;

  // ---- logs ----
  std::uint64_t reads = 0;  // reads of the keys, function keys and touch panel
  std::deque<tovi_sim::InputRecord> log;
  std::vector<std::int16_t> putc_log;
};

}  // namespace tovi

#pragma GCC visibility pop

#endif
