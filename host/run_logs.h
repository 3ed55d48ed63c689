// run_logs.h - what a run leaves in the --out folder beside console.txt, so
// that it can be read without a debugger:
//
//   pmc-writes.txt   every PMC write of the runtime, one item a line:
//                    "<tick> <unit> <address> <width> <value>", e.g.
//                    "1203 1 R100 byte 0x01" (width byte, word or long)
//   texts.txt        every positioned text drawn, one a line:
//                    "<tick> <x> <y> <colour> <back colour> <text>", the back
//                    colour -1 for none, the text in UTF-8 as its character
//                    mode reads it
//   draws.txt        every graphics call, one a line:
//                    "<tick> <call> <arguments...>", e.g.
//                    "1203 _rectangle 3 20 400 139 459", a text argument
//                    last in double quotes, in UTF-8 read as Shift-JIS
//
// Each holds the last kRunLogEntries entries of its log, and of those only
// the newest that fit in kRunLogFileBytes: when older ones did not fit, the
// first line counts them, "quvane-sim: N older entries left out here
// (texts.txt keeps its last 16777216 bytes)". A control character of a text
// is written as a space, so that every entry stays one line.
//
// console.txt, the console's bytes as the runtime printed them, is written as
// they come (a run that is killed leaves what it printed) and is bounded too:
// see ConsoleFile. The console on stdout is bounded the same way: see
// ConsoleEcho.
#ifndef QV_HOST_RUN_LOGS_H
#define QV_HOST_RUN_LOGS_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/host_files.h"

namespace qvsim {

constexpr std::size_t kRunLogEntries = 100000;
constexpr std::size_t kRunLogFileBytes = std::size_t{16} << 20;

// One line of each file; texts in UTF-8.
std::string pmc_write_line(std::uint32_t tick, int unit, int area, std::uint32_t address,
                           int data_type, std::uint32_t value);
std::string text_line(std::uint32_t tick, int x, int y, int color, int back,
                      const std::string& text);
std::string draw_line(std::uint32_t tick, const std::string& call,
                      const std::vector<std::int32_t>& args, const std::string& text);

// Writes the three files into out_dir, each whatever became of the others;
// false when any failed, the reason of each that did added to failures.
bool write_run_logs(const std::string& out_dir, std::vector<std::string>* failures);

// The bytes of the console console.txt keeps: the last kConsoleFileBytes the
// runtime printed.
constexpr std::size_t kConsoleFileBytes = std::size_t{4} << 20;

// console.txt in an --out folder. Bytes go into the file as they come; when
// it would pass twice its bound, it is written anew, through a temporary
// renamed into place, with only the last `bound` bytes (from the first line
// that starts among them, when one does); closed, it holds the last `bound`
// bytes that way. So the file never grows past twice its bound, and a run
// that is killed leaves at least its last `bound` bytes.
class ConsoleFile {
 public:
  explicit ConsoleFile(std::size_t bound = kConsoleFileBytes) : bound_(bound) {}
  // Creates the file at path; false with a reason.
  bool open(const std::string& path, std::string* why);
  void write(const char* bytes, std::size_t n);
  // Cuts the file to its bound and closes it; false with a reason when any
  // write failed.
  bool close(std::string* why);

 private:
  bool start_over();

  std::size_t bound_;
  std::string path_;
  std::unique_ptr<qvfile::OutputFile> file_ = std::make_unique<qvfile::OutputFile>();
  std::string recent_;         // the last bytes printed, at most twice the bound
  std::size_t in_file_ = 0;    // bytes in the file now
  std::string error_;
};

// The console on stdout as a terminal shows it (tovi_sim::console_shown), a
// whole line at a time so that no escape or character is cut in two (a line
// that never ends is printed in pieces of 64 KiB). It prints the first
// `bound` bytes the runtime printed as they come; of the rest it keeps the
// last `bound` bytes (from the first line that starts among them, when one
// does), never more than twice the bound, and prints them when the run ends,
// after a notice line of how many bytes it left out when it left out any. So
// stdout gets at most twice the bound of the console, whatever the run prints.
// When a write to stdout fails (its reader left, a full disk), one line on
// stderr says so and nothing more is printed: the run goes on, console.txt
// keeps the console.
class ConsoleEcho {
 public:
  explicit ConsoleEcho(std::FILE* out, std::size_t bound = kConsoleFileBytes)
      : out_(out), bound_(bound), head_left_(bound) {}
  void write(const char* bytes, std::size_t n);
  // Prints what is held; a last line without its line feed gets one, so that
  // the host's own lines start on a line of their own.
  void finish();

 private:
  void print_lines();
  void print(std::string_view text);
  void lose();

  std::FILE* out_;
  std::size_t bound_;
  std::size_t head_left_;      // bytes still printed as they come
  std::string pending_;        // the unfinished line of those
  std::string held_;           // bytes past them, at most twice the bound
  std::size_t left_out_ = 0;   // bytes of the console dropped from held_
  char last_ = 0;              // the last character printed, 0 before any
  bool lost_ = false;          // a write to out_ failed: nothing more is printed
};

}  // namespace qvsim

#endif
