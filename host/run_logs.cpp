// run_logs.cpp - the PMC writes and the drawn texts of a run as text files.
#include "host/run_logs.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <span>

#include "tools/host_files.h"
#include "tovi_sim.h"

namespace qvsim {
namespace {

constexpr const char* kWidthNames[] = {"byte", "word", "long"};

bool write_text_file(const std::string& path, const std::string& text, std::string* why) {
  return qvfile::write_file(path, text.data(), text.size(), why);
}

// A text on one line: control characters as spaces.
void append_one_line(const std::string& text, std::string* line) {
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    *line += b < 0x20 || b == 0x7F ? ' ' : c;
  }
}

// The last kRunLogEntries of a log.
template <typename T>
std::span<const T> tail(const std::vector<T>& log) {
  const std::size_t n = std::min(log.size(), kRunLogEntries);
  return std::span<const T>(log).subspan(log.size() - n);
}

}  // namespace

std::string pmc_write_line(std::uint32_t tick, int unit, int area, std::uint32_t address,
                           int data_type, std::uint32_t value) {
  const char letter =
      area >= 0 && area < tovi_sim::kPmcAreas ? tovi_sim::kPmcAreaLetters[area] : '?';
  const char* width = data_type >= 0 && data_type <= 2 ? kWidthNames[data_type] : "?";
  const int digits = data_type >= 0 && data_type <= 2 ? 2 << data_type : 8;
  char line[96];
  std::snprintf(line, sizeof line, "%" PRIu32 " %d %c%" PRIu32 " %s 0x%0*" PRIX32 "\n", tick, unit,
                letter, address, width, digits, value);
  return line;
}

std::string text_line(std::uint32_t tick, int x, int y, int color, int back,
                      const std::string& text) {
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

bool write_run_logs(const std::string& out_dir, std::string* why) {
  const std::filesystem::path dir(out_dir);
  const std::vector<tovi_sim::PmcWrite> write_log = tovi_sim::pmc_write_log();
  std::string writes;
  for (const tovi_sim::PmcWrite& w : tail(write_log)) {
    writes += pmc_write_line(w.tick, w.unit, w.area, w.address, w.data_type, w.value);
  }
  const std::vector<tovi_sim::TextDraw> text_log = tovi_sim::text_log();
  std::string texts;
  for (const tovi_sim::TextDraw& d : tail(text_log)) {
    texts += text_line(d.tick, d.x, d.y, d.color, d.back, tovi_sim::text_utf8(d));
  }
  const std::vector<tovi_sim::DrawCall> draw_log = tovi_sim::draw_log();
  std::string draws;
  for (const tovi_sim::DrawCall& d : tail(draw_log)) {
    draws += draw_line(d.tick, d.call, d.args, tovi_sim::sjis_utf8(d.text));
  }
  return write_text_file((dir / "pmc-writes.txt").string(), writes, why) &&
         write_text_file((dir / "texts.txt").string(), texts, why) &&
         write_text_file((dir / "draws.txt").string(), draws, why);
}

bool ConsoleFile::open(const std::string& path, std::string* why) {
  path_ = path;
  return file_->open(path, why) && file_->place(why);
}

void ConsoleFile::write(const char* bytes, std::size_t n) {
  if (!error_.empty()) return;
  recent_.append(bytes, n);
  if (recent_.size() > 2 * bound_) recent_.erase(0, recent_.size() - bound_);
  if (in_file_ + n > 2 * bound_) {
    start_over();
    return;
  }
  if (file_->write(bytes, n, &error_) && file_->flush(&error_)) in_file_ += n;
}

// The file written anew with the last bound_ bytes printed.
bool ConsoleFile::start_over() {
  std::string_view kept(recent_);
  if (kept.size() > bound_) {
    kept.remove_prefix(kept.size() - bound_);
    // From a line's start, unless the kept bytes hold no line feed but at their end.
    const std::size_t lf = kept.find('\n');
    if (lf != std::string_view::npos && lf + 1 < kept.size()) kept.remove_prefix(lf + 1);
  }
  auto fresh = std::make_unique<qvfile::OutputFile>();
  if (!fresh->open(path_, &error_) || !fresh->write(kept.data(), kept.size(), &error_) ||
      !fresh->place(&error_)) {
    return false;
  }
  file_->commit(&error_);  // closes the file the rename replaced
  file_ = std::move(fresh);
  in_file_ = kept.size();
  return error_.empty();
}

bool ConsoleFile::close(std::string* why) {
  if (error_.empty() && in_file_ > bound_) start_over();
  if (error_.empty() && file_->commit(&error_)) return true;
  *why = error_;
  return false;
}

}  // namespace qvsim
