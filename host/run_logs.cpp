// run_logs.cpp - the PMC writes and the drawn texts of a run as text files.
#include "host/run_logs.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>
#include <utility>

#include "tools/host_files.h"
#include "tovi_sim.h"

namespace qvsim {
namespace {

// Indexed by data type 0 to 2; pmc_write_line checks the range before it looks here.
constexpr const char* kWidthNames[] = {"byte", "word", "long"};

bool write_text_file(const std::string& path, const std::string& text, std::string* why) {
  return qvfile::write_file(path, text.data(), text.size(), why);
}

// A text on one line: control characters as spaces.
void append_one_line(const std::string& text, std::string* line) {
  for (const char c : text) {
    // Plain char may be signed: without the cast, a UTF-8 byte such as 0xE3 would compare as
    // negative, fall below 0x20 and become a space.
    const auto b = static_cast<unsigned char>(c);
    *line += b < 0x20 || b == 0x7F ? ' ' : c;
  }
}

// The last kRunLogEntries of a log.
template <typename T>
std::span<const T> tail(const std::vector<T>& log) {
  const std::size_t n = std::min(log.size(), kRunLogEntries);
  // The span views the log's own storage, so it holds only while the log is unchanged.
  return std::span<const T>(log).subspan(log.size() - n);
}

// The lines of the newest entries of a log (at most kRunLogEntries) that
// fit in kRunLogFileBytes; when older entries among those did not fit, a
// first line counts them.
template <typename T, typename LineOf>
std::string newest_lines(const std::vector<T>& log, const char* file, LineOf line_of) {
  const std::span<const T> entries = tail(log);
  std::vector<std::string> kept;  // newest first
  std::size_t bytes = 0;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    std::string line = line_of(*it);
    // Stops at the first line that does not fit, even if a shorter, older one would, so the kept
    // lines have no gap. The notice line below is not counted against the bound.
    if (bytes + line.size() > kRunLogFileBytes) break;
    bytes += line.size();
    kept.push_back(std::move(line));
  }
  std::string text;
  // Counts only among the entries tail gave: of 150000 logged, with 90000 that fit, the notice
  // says 10000, not 60000.
  if (kept.size() < entries.size()) {
    text = "quvane-sim: " + std::to_string(entries.size() - kept.size()) +
           " older entries left out here (" + file + " keeps its last " +
           std::to_string(kRunLogFileBytes) + " bytes)\n";
  }
  text.reserve(text.size() + bytes);
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) text += *it;
  return text;
}

// The last `bound` bytes of text, from the first line that starts among
// them unless they hold no line feed but at their end.
std::string_view last_bytes(std::string_view text, std::size_t bound) {
  if (text.size() <= bound) return text;
  text.remove_prefix(text.size() - bound);
  const std::size_t lf = text.find('\n');
  // With a bound of 4, "ab\ncd\nef" is cut to "d\nef" and then to "ef". "abcdef\n" gives "def\n":
  // its only line feed is the last byte, and cutting after it would leave nothing.
  if (lf != std::string_view::npos && lf + 1 < text.size()) text.remove_prefix(lf + 1);
  return text;
}

constexpr std::size_t kMaxPendingLine = 64 * 1024;

}  // namespace

std::string pmc_write_line(std::uint32_t tick, int unit, int area, std::uint32_t address,
                           int data_type, std::uint32_t value) {
  const char letter =
      area >= 0 && area < tovi_sim::kPmcAreas ? tovi_sim::kPmcAreaLetters[area] : '?';
  const char* width = data_type >= 0 && data_type <= 2 ? kWidthNames[data_type] : "?";
  // Two hex digits a byte: 2 << 0 is 2, 2 << 1 is 4, 2 << 2 is 8. This is a minimum width, so a
  // larger value is still printed whole.
  const int digits = data_type >= 0 && data_type <= 2 ? 2 << data_type : 8;
  char line[96];
  std::snprintf(line, sizeof line, "%" PRIu32 " %d %c%" PRIu32 " %s 0x%0*" PRIX32 "\n", tick, unit,
                letter, address, width, digits, value);
  return line;
}

std::string text_line(std::uint32_t tick, int x, int y, int color, int back,
                      const std::string& text) {
  // The longest head is 59 characters: 10 digits and a space, then four numbers of up to 11
  // characters, each with a space. The text has no bound and is appended outside this buffer.
  char head[80];
  std::snprintf(head, sizeof head, "%" PRIu32 " %d %d %d %d ", tick, x, y, color, back);
  std::string line = head;
  append_one_line(text, &line);
  line += '\n';
  return line;
}

std::string draw_line(std::uint32_t tick, const std::string& call,
                      const std::vector<std::int32_t>& args, const std::string& text) {
  std::string line = std::to_string(tick) + ' ' + call;
  for (const std::int32_t a : args) line += ' ' + std::to_string(a);
  if (!text.empty()) {
    line += " \"";
    append_one_line(text, &line);
    line += '"';
  }
  line += '\n';
  return line;
}

bool write_run_logs(const std::string& out_dir, std::vector<std::string>* failures) {
  const std::filesystem::path dir(out_dir);
  const std::string writes =
      newest_lines(tovi_sim::pmc_write_log(), "pmc-writes.txt", [](const tovi_sim::PmcWrite& w) {
        return pmc_write_line(w.tick, w.unit, w.area, w.address, w.data_type, w.value);
      });
  const std::string texts =
      newest_lines(tovi_sim::text_log(), "texts.txt", [](const tovi_sim::TextDraw& d) {
        return text_line(d.tick, d.x, d.y, d.color, d.back, tovi_sim::text_utf8(d));
      });
  const std::string draws =
      newest_lines(tovi_sim::draw_log(), "draws.txt", [](const tovi_sim::DrawCall& d) {
        return draw_line(d.tick, d.call, d.args, tovi_sim::sjis_utf8(d.text));
      });
  // Each is written whatever became of the others; every failure is named.
  const std::size_t before = failures->size();
  // The pairs hold pointers, so the texts, which can be megabytes long, are not copied.
  for (const auto& [name, text] : {std::pair{"pmc-writes.txt", &writes},
                                   std::pair{"texts.txt", &texts}, std::pair{"draws.txt", &draws}}) {
    std::string why;
    if (!write_text_file((dir / name).string(), *text, &why)) failures->push_back(why);
  }
  // Compared with the count on entry, since the caller's list may already hold failures of its
  // own.
  return failures->size() == before;
}

bool ConsoleFile::open(const std::string& path, std::string* why) {
  path_ = path;
  return file_->open(path, why) && file_->place(why);
}

void ConsoleFile::write(const char* bytes, std::size_t n) {
  // The first error sticks: later bytes are dropped and close reports it.
  if (!error_.empty()) return;
  // Must come before the size check, because start_over fills the new file from recent_, these n
  // bytes included; that is why the branch below returns without writing them.
  recent_.append(bytes, n);
  // Trimming only past twice the bound spares moving the buffer on every write, and still leaves
  // the bound_ bytes that start_over needs.
  if (recent_.size() > 2 * bound_) recent_.erase(0, recent_.size() - bound_);
  if (in_file_ + n > 2 * bound_) {
    start_over();
    return;
  }
  // Flushed at each write, so that a killed run leaves its output in the file.
  if (file_->write(bytes, n, &error_) && file_->flush(&error_)) in_file_ += n;
}

// The file written anew with the last bound_ bytes printed.
bool ConsoleFile::start_over() {
  const std::string_view kept = last_bytes(recent_, bound_);
  auto fresh = std::make_unique<qvfile::OutputFile>();
  // The old file stays in file_ until the new one is complete and in place; a failure here leaves
  // it there and sets error_, which ends further writing.
  if (!fresh->open(path_, &error_) || !fresh->write(kept.data(), kept.size(), &error_) ||
      !fresh->place(&error_)) {
    return false;
  }
  file_->commit(&error_);  // closes the file the rename replaced
  file_ = std::move(fresh);
  in_file_ = kept.size();
  return error_.empty();
}

void ConsoleEcho::write(const char* bytes, std::size_t n) {
  if (head_left_ > 0) {
    // A write may straddle the end of the head: with 10 bytes left and 25 given, 10 go to pending_
    // and 15 to held_.
    const std::size_t take = std::min(n, head_left_);
    pending_.append(bytes, take);
    head_left_ -= take;
    bytes += take;
    n -= take;
    print_lines();
    // The head ends at a line's end: its unfinished line is held with the rest.
    if (head_left_ == 0) held_.swap(pending_);
  }
  if (n == 0) return;
  held_.append(bytes, n);
  if (held_.size() > 2 * bound_) {
    const std::size_t drop = held_.size() - bound_;
    held_.erase(0, drop);
    left_out_ += drop;
  }
}

void ConsoleEcho::print_lines() {
  const std::size_t lf = pending_.rfind('\n');
  const std::size_t cut = lf != std::string::npos              ? lf + 1
                          : pending_.size() > kMaxPendingLine ? pending_.size()
                                                              : 0;
  if (cut == 0) return;
  // The view points into pending_, so the erase has to follow the print.
  print(std::string_view(pending_).substr(0, cut));
  pending_.erase(0, cut);
}

void ConsoleEcho::finish() {
  // Holds something only when the console ended within its head; otherwise the unfinished line has
  // moved to held_.
  print(pending_);
  pending_.clear();
  const std::string_view kept = last_bytes(held_, bound_);
  // Adds what the cut to a line start dropped to what write already dropped. kept views held_,
  // which is therefore cleared only after it is printed.
  left_out_ += held_.size() - kept.size();
  if (left_out_ > 0 && !lost_) {
    if (last_ != '\n' && last_ != 0) print("\n");
    std::fprintf(out_,
                 "quvane-sim: %zu bytes of the console left out here (console.txt keeps its "
                 "last %zu bytes)\n",
                 left_out_, kConsoleFileBytes);
    // The notice bypasses print, so last_ is set by hand; otherwise the check at the end could add
    // an empty line.
    last_ = '\n';
  }
  print(kept);
  held_.clear();
  left_out_ = 0;
  if (last_ != '\n' && last_ != 0) print("\n");
  std::fflush(out_);
}

void ConsoleEcho::print(std::string_view text) {
  if (text.empty() || lost_) return;
  const std::string shown = tovi_sim::console_shown(text);
  if (shown.empty()) return;
  // The flush makes a failed write show at this piece rather than at a later one, while errno
  // still tells lose the reason.
  if (std::fwrite(shown.data(), 1, shown.size(), out_) != shown.size() || std::fflush(out_) != 0) {
    lose();
    return;
  }
  last_ = shown.back();
}

void ConsoleEcho::lose() {
  lost_ = true;
  std::fprintf(stderr,
               "quvane-sim: the console is no longer printed on stdout: %s (console.txt keeps "
               "it)\n",
               std::strerror(errno));
}

bool ConsoleFile::close(std::string* why) {
  // While running, the file may hold up to twice its bound; a last rewrite cuts it before the
  // commit.
  if (error_.empty() && in_file_ > bound_) start_over();
  if (error_.empty() && file_->commit(&error_)) return true;
  *why = error_;
  return false;
}

}  // namespace qvsim
