// host_process.cpp - the host programs' start: open standard descriptors,
// ignored SIGPIPE and SIGXFSZ, and an end with a line of their own on a signal
// or an exception nobody caught, their temporaries removed.
#include "tools/host_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <system_error>

namespace qvfile {
namespace {

// A temporary held for removal. state: kFree, kFilling while its path is
// written (never read then), kHeld.
enum : int { kFree, kFilling, kHeld };
struct HeldTemporary {
  std::atomic<int> state{kFree};
  bool folder = false;
  char path[PATH_MAX] = {};
};
constexpr int kHeldTemporaries = 64;
HeldTemporary held[kHeldTemporaries];

char name_text[64] = "";
int failure_status = 1;
std::atomic_flag ending = ATOMIC_FLAG_INIT;

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// write(2) of a whole text, safe in a signal handler; stderr may be gone.
void put(const char* text) {
  std::size_t n = std::strlen(text);
  while (n > 0) {
    const ssize_t written = ::write(STDERR_FILENO, text, n);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text += written;
    n -= static_cast<std::size_t>(written);
  }
}

// The files in a folder of temporaries, then the folder; only calls a
// signal handler may make.
void remove_folder(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    alignas(8) static char entries[8192];
    for (;;) {
      const long got = ::syscall(SYS_getdents64, fd, entries, sizeof entries);
      if (got <= 0) break;
      for (long at = 0; at < got;) {
        const auto* e = reinterpret_cast<const struct dirent64*>(entries + at);
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
          ::unlinkat(fd, e->d_name, 0);
        }
        at += e->d_reclen;
      }
    }
    ::close(fd);
  }
  ::rmdir(path);
}

// Removes every held temporary, files before folders (a file may lie in a
// held folder), and leaves with status after the line. Only the first caller
// ends the program: a second (another thread, another signal) waits for it.
[[noreturn]] void end_program(const char* line, int status) {
  if (ending.test_and_set()) {
    for (;;) ::pause();
  }
  for (const bool folders : {false, true}) {
    for (HeldTemporary& t : held) {
      if (t.state.load() != kHeld || t.folder != folders) continue;
      if (folders) {
        remove_folder(t.path);
      } else {
        ::unlink(t.path);
      }
    }
  }
  put(name_text);
  put(": ");
  put(line);
  put("\n");
  _exit(status);
}

void on_ending_signal(int signal) {
  const char* what = signal == SIGTERM  ? "stopped by SIGTERM"
                     : signal == SIGINT ? "stopped by SIGINT"
                                        : "stopped by SIGHUP";
  end_program(what, kExitSignalBase + signal);
}

// The line of an exception nobody caught, in buf (no allocation: memory may
// be what ran out).
const char* uncaught_line(char* buf, std::size_t size) {
  try {
    const std::exception_ptr e = std::current_exception();
    if (e) std::rethrow_exception(e);
    std::snprintf(buf, size, "stopped by an unexpected error");
  } catch (const std::bad_alloc&) {
    std::snprintf(buf, size, "%s", kOutOfMemory);
  } catch (const std::system_error& e) {
    if (e.code() == std::errc::resource_unavailable_try_again) {
      std::snprintf(buf, size,
                    "cannot start a thread: %s (a limit on memory or processes may be too low)",
                    std::strerror(e.code().value()));
    } else {
      std::snprintf(buf, size, "stopped by a system error: %s", e.what());
    }
  } catch (const std::exception& e) {
    std::snprintf(buf, size, "stopped by an unexpected error: %s", e.what());
  } catch (...) {
    std::snprintf(buf, size, "stopped by an unexpected error");
  }
  return buf;
}

[[noreturn]] void on_terminate() {
  static char line[512];
  end_program(uncaught_line(line, sizeof line), failure_status);
}

// Opens /dev/null on each of the descriptors 0 to 2 that is closed: open
// takes the lowest free descriptor, and those below it are open by then.
void open_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  }
}

sigset_t ending_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : kEndingSignals) sigaddset(&set, s);
  return set;
}

}  // namespace

EndingSignalsDeferred::EndingSignalsDeferred() {
  const sigset_t set = ending_signals();
  pthread_sigmask(SIG_BLOCK, &set, &before_);
}

EndingSignalsDeferred::~EndingSignalsDeferred() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

void start_program(const char* program, int status) {
  open_standard_descriptors();
  std::snprintf(name_text, sizeof name_text, "%s", program);
  failure_status = status;
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
  struct sigaction action = {};
  action.sa_handler = on_ending_signal;
  action.sa_mask = ending_signals();
  for (const int s : kEndingSignals) {
    // A signal ignored when the program was started (nohup, a shell's
    // background job) stays ignored.
    struct sigaction before = {};
    if (::sigaction(s, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &action, nullptr);
  }
  std::set_terminate(on_terminate);
}

const char* program_name() { return name_text; }

int hold_temporary(const std::string& path, bool folder) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kHeldTemporaries; ++i) {
    int expected = kFree;
    if (!held[i].state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(held[i].path, path.c_str(), path.size() + 1);
    held[i].folder = folder;
    held[i].state.store(kHeld);
    return i;
  }
  return -1;
}

void release_temporary(int handle) {
  if (handle >= 0 && handle < kHeldTemporaries) held[handle].state.store(kFree);
}

}  // namespace qvfile
