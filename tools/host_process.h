// host_process.h - how the host programs (quvane-sim, qvpack, qvscript, the
// font converter) start, and how they end when something outside them ends
// them: a closed descriptor, a reader that left, a signal, a memory limit.
//
// start_program, the first thing each program's main does:
//   - descriptors 0, 1 and 2 are made open (on /dev/null where one is
//     closed), so that no file the program opens takes one of them and
//     receives what it prints on stdout or stderr;
//   - SIGPIPE and SIGXFSZ are ignored: a write to a reader that left, or past
//     the file-size limit (`ulimit -f`), fails with EPIPE or EFBIG into the
//     writer's own error path instead of ending the program without a word;
//   - SIGTERM, SIGINT and SIGHUP end the program with one line on stderr,
//     "NAME: stopped by SIGTERM", after it removed the temporaries it holds;
//     the exit status is 128 + the signal's number (143, 130, 129), as the
//     shell reports a program the signal ended;
//   - an exception that nobody catches (out of memory: std::bad_alloc; a
//     thread that cannot be started: std::system_error) ends the program the
//     same way, with one line naming it, e.g. "NAME: out of memory (a memory
//     limit, ulimit -v, may be too low)", and the status the program gives.
//
// The temporaries are held in a table of fixed size that a signal handler can
// read: OutputFile holds its temporary from creation to rename, and a program
// holds its own temporary files and folders with hold_temporary.
#ifndef QV_TOOLS_HOST_PROCESS_H
#define QV_TOOLS_HOST_PROCESS_H

#include <signal.h>

#include <string>

namespace qvfile {

// The exit status of a program a signal ended: 128 + its number.
constexpr int kExitSignalBase = 128;
// The line of a program that ran out of memory, after "NAME: ".
constexpr char kOutOfMemory[] = "out of memory (a memory limit, ulimit -v, may be too low)";

// name: the program's name for its lines; failure_status: its exit status for
// an exception nobody caught.
void start_program(const char* name, int failure_status);

// The name start_program was given ("" before).
const char* program_name();

// Holds a temporary file (or folder, removed with the files in it) for
// removal when the program is ended as above. Returns a handle, or -1 when
// the path is too long or the table full (the owner still removes it).
int hold_temporary(const std::string& path, bool folder);
// Forgets a held temporary (after it was renamed or removed); -1 is ignored.
void release_temporary(int handle);

// While one lives, SIGTERM, SIGINT and SIGHUP wait for this thread: a
// temporary made and held within its life is never left between the two.
class EndingSignalsDeferred {
 public:
  EndingSignalsDeferred();
  ~EndingSignalsDeferred();
  EndingSignalsDeferred(const EndingSignalsDeferred&) = delete;
  EndingSignalsDeferred& operator=(const EndingSignalsDeferred&) = delete;

 private:
  sigset_t before_;
};

}  // namespace qvfile

#endif
