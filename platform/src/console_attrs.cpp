// console_attrs.cpp - the console's attribute escapes ("ESC [ n ; ... m" and
// "ESC ( c") and the filter that drops runs of them that change nothing.
#include "console_attrs.h"

#include <charconv>

namespace tovi {
namespace {

constexpr char kEsc = '\x1B';
constexpr std::size_t kMaxAttrEscape = 16;

// Applies one SGR parameter; false for one whose effect is not followed.
bool apply_sgr(int code, ConsoleAttrs& a) {
  if (code == 0) {
    const char charset = a.charset;
    a = ConsoleAttrs{};
    a.charset = charset;
  } else if (code == 1) {
    a.bold = true;
  } else if (code == 22) {
    a.bold = false;
  } else if (code == 5) {
    a.blink = true;
  } else if (code == 25) {
    a.blink = false;
  } else if (code == 7) {
    a.reverse = true;
  } else if (code == 27) {
    a.reverse = false;
  } else if (code >= 30 && code <= 37) {
    a.colour = code - 30;
  } else if (code == 39) {
    a.colour = -1;
  } else {
    return false;
  }
  return true;
}

// Length of the attribute escape at t[0] (ESC), applied to a; 0 when t does
// not start with a whole attribute escape (a is then left alone).
std::size_t attribute_escape(std::string_view t, ConsoleAttrs& a) {
  if (t.size() < 3 || t[0] != kEsc) return 0;
  if (t[1] == '(') {
    a.charset = t[2];
    return 3;
  }
  if (t[1] != '[') return 0;
  const std::size_t end = t.find('m', 2);
  if (end == std::string_view::npos || end > kMaxAttrEscape) return 0;
  ConsoleAttrs b = a;
  std::string_view params = t.substr(2, end - 2);
  if (params.empty() && !apply_sgr(0, b)) return 0;
  while (!params.empty()) {
    const std::size_t semi = params.find(';');
    const std::string_view p = params.substr(0, semi);
    int code = 0;
    const auto r = std::from_chars(p.data(), p.data() + p.size(), code);
    if (r.ec != std::errc() || r.ptr != p.data() + p.size() || !apply_sgr(code, b)) return 0;
    params = semi == std::string_view::npos ? std::string_view() : params.substr(semi + 1);
  }
  a = b;
  return end + 1;
}

// True when t starts with "ESC [ 0 m", "ESC [ m" or "ESC [ 0 ;".
bool starts_with_reset(std::string_view t) {
  return t.starts_with("\x1b[0m") || t.starts_with("\x1b[m") || t.starts_with("\x1b[0;");
}

}  // namespace

void ConsoleAttrFilter::flush(std::string& out) {
  if (now_ != kept_) out += run_;
  kept_ = now_;
  run_.clear();
}

void ConsoleAttrFilter::write(std::string_view data, std::string& out) {
  std::size_t i = 0;
  while (i < data.size()) {
    // A reset starts a run of its own, so that a reset repeated without text
    // between is decided on its own and not kept with the first.
    if (starts_with_reset(data.substr(i))) flush(out);
    const std::size_t n = attribute_escape(data.substr(i), now_);
    if (n > 0) {
      run_.append(data.substr(i, n));
      i += n;
      continue;
    }
    flush(out);
    std::size_t next = data.find(kEsc, i + 1);
    if (next == std::string_view::npos) next = data.size();
    out.append(data.substr(i, next - i));
    i = next;
  }
}

std::string ConsoleAttrFilter::waiting() const { return now_ != kept_ ? run_ : std::string(); }

void ConsoleAttrFilter::reset() {
  kept_ = ConsoleAttrs{};
  now_ = ConsoleAttrs{};
  run_.clear();
}

}  // namespace tovi
