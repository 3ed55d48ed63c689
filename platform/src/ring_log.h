// ring_log.h - the ring the simulation keeps a log in: its last entries up to
// a limit, overwritten in place once it is full.
#ifndef QV_PLATFORM_RING_LOG_H
#define QV_PLATFORM_RING_LOG_H

#include <cstddef>
#include <vector>

#pragma GCC visibility push(hidden)

namespace tovi {

// The last `limit` entries of a log, oldest first. Entries are overwritten in
// place and stay allocated when the log is cleared, so that logging allocates
// nothing in the steady state (an entry's strings and vectors keep their room).
template <class T>
class RingLog {
 public:
  explicit RingLog(std::size_t limit) : limit_(limit) {}

  // The entry the next one of the log takes, as the entry it replaces left it
  // (a new one while the log grows): the caller sets every member.
  T& next() {
    if (count_ < entries_.size()) return entries_[(first_ + count_++) % entries_.size()];
    if (entries_.size() < limit_) {
      // Not yet full: the ring is unwrapped (first_ is 0), so it grows at its
      // end. It grows as a vector does rather than taking the whole limit at
      // once: the sanitizers' leak check reads every byte of a block it keeps.
      ++count_;
      return entries_.emplace_back();
    }
    T& oldest = entries_[first_];
    first_ = (first_ + 1) % entries_.size();
    return oldest;
  }
  // The i-th entry, 0 the oldest.
  const T& at(std::size_t i) const { return entries_[(first_ + i) % entries_.size()]; }
  std::size_t size() const { return count_; }
  // The entries stay allocated for reuse; the ring starts over unwrapped.
  void clear() {
    first_ = 0;
    count_ = 0;
  }

 private:
  std::vector<T> entries_;  // grows to limit_, then is reused
  std::size_t limit_;
  std::size_t first_ = 0;  // index of the oldest entry
  std::size_t count_ = 0;
};

}  // namespace tovi

#pragma GCC visibility pop

#endif
