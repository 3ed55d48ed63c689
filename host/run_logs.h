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
#ifndef QV_HOST_RUN_LOGS_H
#define QV_HOST_RUN_LOGS_H

#include <cstdint>
#include <string>
#include <vector>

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

}  // namespace qvsim

#endif
