// progress.h - how far a long run has come, shown on a terminal: once a run
// has taken kProgressDelay of wall time, a line "quvane-sim: tick N of M (P%)"
// (ticks from the start, the budget) is written over itself at most once a
// kProgressInterval; done() wipes it.
#ifndef QV_HOST_PROGRESS_H
#define QV_HOST_PROGRESS_H

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace qvsim {

constexpr std::chrono::seconds kProgressDelay{3};
constexpr std::chrono::seconds kProgressInterval{1};

class Progress {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  explicit Progress(std::FILE* out, Clock now = std::chrono::steady_clock::now);
  void update(std::uint64_t used, std::uint32_t budget);
  void done();

 private:
  std::FILE* out_;
  Clock now_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point next_;
  std::size_t shown_ = 0;  // length of the line on the terminal now
};

}  // namespace qvsim

#endif
