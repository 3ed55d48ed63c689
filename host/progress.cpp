// progress.cpp - the progress line of a long run.
#include "host/progress.h"

#include <cinttypes>
#include <string>

namespace qvsim {

Progress::Progress(std::FILE* out, Clock now)
    : out_(out), now_(std::move(now)), start_(now_()), next_(start_ + kProgressDelay) {}

void Progress::update(std::uint64_t used, std::uint32_t budget) {
  const auto now = now_();
  if (now < next_) return;
  next_ = now + kProgressInterval;
  char line[96];
  const int n =
      std::snprintf(line, sizeof line, "quvane-sim: tick %" PRIu64 " of %" PRIu32 " (%d%%)", used,
                    budget, budget == 0 ? 100 : static_cast<int>(used * 100 / budget));
  const std::size_t length = n > 0 ? static_cast<std::size_t>(n) : 0;
  // Spaces cover what is left of a longer line before.
  std::fprintf(out_, "\r%s%*s", line, static_cast<int>(shown_ > length ? shown_ - length : 0), "");
  std::fflush(out_);
  shown_ = length;
}

void Progress::done() {
  if (shown_ == 0) return;
  std::fprintf(out_, "\r%*s\r", static_cast<int>(shown_), "");
  std::fflush(out_);
  shown_ = 0;
}

}  // namespace qvsim
