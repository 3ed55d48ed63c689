// subprocess.h - runs a program of the build as a child process and collects
// its exit status and output (scenario and tool tests), plus scratch folders.
#ifndef QV_TESTS_TOOLS_SUBPROCESS_H
#define QV_TESTS_TOOLS_SUBPROCESS_H

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace qvtest {

struct ProcessResult {
  int status = -1;  // exit status; 128 + signal when killed; -1 when it could not start
  std::string out;
  std::string err;
  bool timed_out = false;
  bool killed = false;  // kill_when held: the child was killed with SIGKILL
};

inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A fresh folder under the system's temporary folder, removed at destruction.
class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qvtest-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Waits for the child pid, with the timeout and kill_when of run_process;
// when kill_when holds, the child gets the signal `signal` and is waited for.
inline void wait_child(pid_t pid, int timeout_s, const std::function<bool()>& kill_when,
                       int signal, ProcessResult* r) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
  int wstatus = 0;
  bool signalled = false;
  for (;;) {
    const pid_t done = waitpid(pid, &wstatus, WNOHANG);
    if (done == pid) break;
    if (done < 0) return;
    if (kill_when && !signalled && kill_when()) {
      kill(pid, signal);
      signalled = true;
      r->killed = true;
      if (signal == SIGKILL) {
        waitpid(pid, &wstatus, 0);
        break;
      }
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      r->timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kill_when ? 1 : 5));
  }
  if (WIFEXITED(wstatus)) r->status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) r->status = 128 + WTERMSIG(wstatus);
}

// The words as execve takes them, pointing into words, null-terminated.
inline std::vector<char*> exec_list(const std::vector<std::string>& words) {
  std::vector<char*> out;
  for (const std::string& w : words) out.push_back(const_cast<char*>(w.c_str()));
  out.push_back(nullptr);
  return out;
}

// This process's environment plus extra ("NAME=value"), as execve takes it.
inline std::vector<char*> exec_environment(const std::vector<std::string>& extra) {
  std::vector<char*> out;
  for (char** e = environ; *e; ++e) out.push_back(*e);
  for (const std::string& e : extra) out.push_back(const_cast<char*>(e.c_str()));
  out.push_back(nullptr);
  return out;
}

// Runs argv[0] with the given arguments and this process's environment plus
// extra_env ("NAME=value"); stdout and stderr go through files (no pipe can
// fill up). A child still running after timeout_s is killed; so is one for
// which kill_when (asked every millisecond while it runs) holds. A nonzero
// file_size_limit is set as the child's RLIMIT_FSIZE (bytes) before it
// starts, with SIGXFSZ at its default: a program that does not ignore that
// signal ends on it (status 128 + 25) at its first write past the limit.
// Its stdout and stderr files are held to the limit too.
inline ProcessResult run_process(const std::vector<std::string>& argv,
                                 const std::vector<std::string>& extra_env = {},
                                 int timeout_s = 120,
                                 const std::function<bool()>& kill_when = {},
                                 std::uint64_t file_size_limit = 0) {
  ProcessResult r;
  ScratchDir io;
  const std::string out_path = (io / "stdout").string();
  const std::string err_path = (io / "stderr").string();

  const std::vector<char*> args = exec_list(argv);
  const std::vector<char*> env = exec_environment(extra_env);
  pid_t pid = 0;
  if (file_size_limit != 0) {
    // posix_spawn sets no limits: the child sets its own, with calls that
    // are safe between fork and exec.
    const rlimit limit{static_cast<rlim_t>(file_size_limit), static_cast<rlim_t>(file_size_limit)};
    pid = fork();
    if (pid == 0) {
      const int in = open("/dev/null", O_RDONLY);
      const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
          dup2(err, 2) < 0 || setrlimit(RLIMIT_FSIZE, &limit) != 0 ||
          signal(SIGXFSZ, SIG_DFL) == SIG_ERR) {
        _exit(127);
      }
      execve(args[0], args.data(), env.data());
      _exit(127);
    }
    if (pid < 0) return r;
  } else {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return r;
  }

  wait_child(pid, timeout_s, kill_when, SIGKILL, &r);
  r.out = slurp(out_path);
  r.err = slurp(err_path);
  return r;
}

// How run_child starts a program and what it does to it while it runs.
struct ChildSetup {
  std::vector<std::string> env = {};  // "NAME=value" added to this process's environment
  int timeout_s = 120;
  std::vector<int> closed = {};       // descriptors (0 to 2) closed when the program starts
  // stdout a pipe from which one byte is read, then closed: the program's
  // reader leaves early (r.out holds that byte).
  bool reader_leaves = false;
  std::uint64_t memory_limit = 0;     // RLIMIT_AS in bytes, none when 0
  std::function<bool()> signal_when = {};  // asked every millisecond while it runs
  int signal = SIGTERM;                    // sent once when signal_when holds
};

// Runs argv[0] as a child set up as `setup` says; stdin on /dev/null, stdout
// and stderr in files unless closed (stdout a pipe for reader_leaves). Only
// calls that are safe between fork and exec run in the child.
inline ProcessResult run_child(const std::vector<std::string>& argv, const ChildSetup& setup) {
  ProcessResult r;
  ScratchDir io;
  const std::string out_path = (io / "stdout").string();
  const std::string err_path = (io / "stderr").string();
  const std::vector<char*> args = exec_list(argv);
  const std::vector<char*> env = exec_environment(setup.env);
  int reader[2] = {-1, -1};
  if (setup.reader_leaves && pipe(reader) != 0) return r;
  const rlimit memory{static_cast<rlim_t>(setup.memory_limit),
                      static_cast<rlim_t>(setup.memory_limit)};
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = setup.reader_leaves ? reader[1]
                                        : open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
        dup2(err, 2) < 0 || (setup.memory_limit != 0 && setrlimit(RLIMIT_AS, &memory) != 0)) {
      _exit(127);
    }
    for (int fd = 3; fd < 64; ++fd) close(fd);
    for (const int fd : setup.closed) close(fd);
    // The signals a test sends act as they would on a program started from
    // a terminal, whatever this process inherited (a background job ignores
    // SIGINT).
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    for (const int s : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) sigaction(s, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(args[0], args.data(), env.data());
    _exit(127);
  }
  if (setup.reader_leaves) {
    close(reader[1]);
    if (pid > 0) {
      char byte = 0;
      if (read(reader[0], &byte, 1) == 1) r.out.assign(1, byte);
    }
    close(reader[0]);
  }
  if (pid < 0) return r;
  wait_child(pid, setup.timeout_s, setup.signal_when, setup.signal, &r);
  if (!setup.reader_leaves) r.out = slurp(out_path);
  r.err = slurp(err_path);
  return r;
}

// Lines of a text, without their line feeds.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace qvtest

#endif
