// clib.cpp - the C library's time conversions, hypot and random numbers.
// The controller's clock has no time zone: local time and UTC are one.
#include <cmath>
#include <cstdio>
#include <ctime>

#include "sim.h"

namespace tovi {
namespace {

constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The text of asctime in the calling task's buffer; null for fields that
// have no name or a year that does not fit four digits and a sign.
char* time_text(const tovi_tm* tm) {
  thread_local char text[32];
  if (tm == nullptr || tm->tm_wday < 0 || tm->tm_wday > 6 || tm->tm_mon < 0 || tm->tm_mon > 11 ||
      tm->tm_year < -1900 || tm->tm_year > 8099) {
    return nullptr;
  }
  std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", kDays[tm->tm_wday],
                kMonths[tm->tm_mon], tm->tm_mday % 100, tm->tm_hour % 100, tm->tm_min % 100,
                tm->tm_sec % 100, 1900 + tm->tm_year);
  return text;
}

tovi_tm* broken_down(const tovi_time_t* t) {
  thread_local tovi_tm record;
  std::tm tm{};
  if (t == nullptr) return nullptr;
  const std::time_t value = static_cast<std::time_t>(*t);
  if (::gmtime_r(&value, &tm) == nullptr) return nullptr;
  record = {tm.tm_sec,  tm.tm_min,  tm.tm_hour, tm.tm_mday, tm.tm_mon,
            tm.tm_year, tm.tm_wday, tm.tm_yday, 0};
  return &record;
}

}  // namespace
}  // namespace tovi

using tovi::CallKind;
using tovi::Sim;

extern "C" double f_hypot(double x, double y) {
  tovi::sim().sync_point("f_hypot", CallKind::kPlain);
  return std::hypot(x, y);
}

// Normalises *tm as the C library does and gives its time.
extern "C" tovi_time_t f_mktime(tovi_tm* tm) {
  Sim& s = tovi::sim();
  s.sync_point("f_mktime", CallKind::kPlain);
  {
    std::lock_guard lk(s.mu);
    if (tovi::call_fault(s.services, s.elapsed, "f_mktime") != 0) return -1;
  }
  if (tm == nullptr) return -1;
  std::tm t{};
  t.tm_sec = tm->tm_sec;
  t.tm_min = tm->tm_min;
  t.tm_hour = tm->tm_hour;
  t.tm_mday = tm->tm_mday;
  t.tm_mon = tm->tm_mon;
  t.tm_year = tm->tm_year;
  const std::time_t value = ::timegm(&t);
  if (value == static_cast<std::time_t>(-1)) return -1;
  *tm = {t.tm_sec, t.tm_min, t.tm_hour, t.tm_mday, t.tm_mon, t.tm_year, t.tm_wday, t.tm_yday, 0};
  return static_cast<tovi_time_t>(value);
}

extern "C" char* f_asctime(const tovi_tm* tm) {
  tovi::sim().sync_point("f_asctime", CallKind::kPlain);
  return tovi::time_text(tm);
}

extern "C" char* f_ctime(const tovi_time_t* t) {
  tovi::sim().sync_point("f_ctime", CallKind::kPlain);
  return tovi::time_text(tovi::broken_down(t));
}

extern "C" tovi_tm* f_gmtime(const tovi_time_t* t) {
  Sim& s = tovi::sim();
  s.sync_point("f_gmtime", CallKind::kPlain);
  {
    std::lock_guard lk(s.mu);
    if (tovi::call_fault(s.services, s.elapsed, "f_gmtime") != 0) return nullptr;
  }
  return tovi::broken_down(t);
}

// The C standard's example generator: reproducible from its seed (1 at start).
extern "C" int f_rand(void) {
  Sim& s = tovi::sim();
  s.sync_point("f_rand", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  s.services.rand_state = s.services.rand_state * 1103515245u + 12345u;
  return static_cast<int>((s.services.rand_state / 65536u) % 32768u);
}

extern "C" void f_srand(unsigned seed) {
  Sim& s = tovi::sim();
  s.sync_point("f_srand", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  s.services.rand_state = seed;
}
