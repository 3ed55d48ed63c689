// recording_list.h - display lists whose entries log their calls: each entry
// of a recorded list names itself, and running it appends the name to the
// call log, so a test sees which drawings ran and in which order.
#ifndef QV_TESTS_SUPPORT_RECORDING_LIST_H
#define QV_TESTS_SUPPORT_RECORDING_LIST_H

#include <deque>
#include <string>
#include <vector>

#include "parts/display_list.h"
#include "tovi.h"

namespace qvtest {

// Names of the recorded entries run since the last clear, oldest first.
inline std::vector<std::string>& call_log() {
  static std::vector<std::string> log;
  return log;
}

// The platform clock at each call of call_log.
inline std::vector<std::uint32_t>& call_ticks() {
  static std::vector<std::uint32_t> ticks;
  return ticks;
}

inline void call_log_clear() {
  call_log().clear();
  call_ticks().clear();
}

// The handler of a recorded entry: its argument is its name.
inline int record_call(void* argument) {
  call_log().push_back(static_cast<const char*>(argument));
  call_ticks().push_back(f_clock());
  return 0;
}

// Owns the names and entries of recorded lists (stable addresses).
class RecordingLists {
 public:
  // A list of one recorded entry per name, each carrying the part id.
  DisplayList* list(const std::vector<std::string>& names, PartId part = {}) {
    std::vector<DisplayListEntry>& entries = entries_.emplace_back();
    for (const std::string& n : names) {
      const std::string& kept = names_.emplace_back(n);
      entries.push_back(
          DisplayListEntry{record_call, const_cast<char*>(kept.c_str()), -1, 0, 0, part});
    }
    DisplayList& l = lists_.emplace_back();
    l.entries = entries.data();
    l.count = static_cast<std::int16_t>(entries.size());
    l.part = part;
    return &l;
  }
  // Entries built by the test itself (their storage stays with the lists).
  DisplayList* list_of(std::vector<DisplayListEntry> entries) {
    std::vector<DisplayListEntry>& kept = entries_.emplace_back(std::move(entries));
    DisplayList& l = lists_.emplace_back();
    l.entries = kept.data();
    l.count = static_cast<std::int16_t>(kept.size());
    return &l;
  }
  // A recorded entry of a part (name kept here).
  DisplayListEntry entry(const std::string& name, PartId part) {
    const std::string& kept = names_.emplace_back(name);
    return DisplayListEntry{record_call, const_cast<char*>(kept.c_str()), -1, 0, 0, part};
  }

 private:
  std::deque<std::string> names_;
  std::deque<std::vector<DisplayListEntry>> entries_;
  std::deque<DisplayList> lists_;
};

}  // namespace qvtest

#endif
