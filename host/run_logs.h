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
// Each holds the last kRunLogEntries entries of its log. A control character
// of a text is written as a space, so that every entry stays one line.
//
// console.txt, the console's bytes as the runtime printed them, is written as
// they come (a run that is killed leaves what it printed) and is bounded too:
// see ConsoleFile.
#ifndef QV_HOST_RUN_LOGS_H
#define QV_HOST_RUN_LOGS_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/host_files.h"

namespace qvsim {

constexpr std::size_t kRunLogEntries = 100000;

// One line of each file; texts in UTF-8.
std::string pmc_write_line(std::uint32_t tick, int unit, int area, std::uint32_t address,
                           int data_type, std::uint32_t value);
std::string text_line(std::uint32_t tick, int x, int y, int color, int back,
                      const std::string& text);
std::string draw_line(std::uint32_t tick, const std::string& call,
                      const std::vector<std::int32_t>& args, const std::string& text);

// Writes the three files into out_dir; false with the reason of the first that
// failed.
bool write_run_logs(const std::string& out_dir, std::string* why);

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

}  // namespace qvsim

#endif
