// fork_report.h - runs a piece of a driver (a benchmark, a test) in a child
// process forked for it and brings its report back through a pipe: a run of
// the runtime needs a process of its own, as only a fresh one has the
// runtime's global state as it starts. Fork before any task thread starts.
#ifndef QV_HOST_FORK_REPORT_H
#define QV_HOST_FORK_REPORT_H

#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <type_traits>

namespace qvsim {

// Runs body() in a child and stores what it returns in *out: true when the
// child wrote the whole report and exited with 0 (false when it crashed;
// its stderr is this process's).
template <typename Report, typename Body>
bool run_forked(Body&& body, Report* out) {
  static_assert(std::is_trivially_copyable_v<Report>);
  int fds[2];
  if (pipe(fds) != 0) return false;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    const Report report = body();
    const bool written =
        write(fds[1], &report, sizeof report) == static_cast<ssize_t>(sizeof report);
    _exit(written ? 0 : 1);
  }
  close(fds[1]);
  std::size_t got = 0;
  auto* bytes = reinterpret_cast<char*>(out);
  while (child > 0 && got < sizeof *out) {
    const ssize_t k = read(fds[0], bytes + got, sizeof *out - got);
    if (k <= 0) break;
    got += static_cast<std::size_t>(k);
  }
  close(fds[0]);
  if (child < 0) return false;
  int status = 0;
  waitpid(child, &status, 0);
  return got == sizeof *out && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace qvsim

#endif
