// host_fd.h - a host file descriptor closed at the end of its scope.
#ifndef QV_PLATFORM_HOST_FD_H
#define QV_PLATFORM_HOST_FD_H

#include <unistd.h>

#include <utility>

#pragma GCC visibility push(hidden)

namespace tovi {

// Sole owner of a descriptor: a move leaves -1 in the source, and negative values are not closed.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  Fd& operator=(Fd&& o) noexcept {
    // Without this test a self-move would close the descriptor and end up holding -1.
    if (this != &o) {
      reset();
      fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  // Closing the returned descriptor becomes the caller's job.
  int release() { return std::exchange(fd_, -1); }

 private:
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd_;
};

}  // namespace tovi

#pragma GCC visibility pop

#endif
