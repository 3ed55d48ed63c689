// serial.cpp - the serial line: channel 1, a loopback by default (every byte
// sent comes back to read, while the receive buffer has room) into which the
// host can feed bytes.
#include <algorithm>
#include <cstring>

#include "sim.h"

namespace tovi {
namespace {

constexpr std::int32_t kChannel = 1;
constexpr std::int32_t kFail = -1;
constexpr std::int32_t kBufferSize = 4096;
constexpr std::int32_t kWaitRead = 1;      // RTX_SIZE
constexpr std::int32_t kWaitWrite = 2;     // TRX_SIZE
constexpr std::int32_t kReadReady = 8;     // RTX_SIZE_OK
constexpr std::int32_t kWriteReady = 16;   // TRX_SIZE_OK
constexpr std::int32_t kStatusOpen = 1;
constexpr std::int32_t kStatusData = 2;

// The line of an open channel, or null.
SerialState* line(Sim& s, std::int32_t channel) {
  return channel == kChannel && s.services.serial.open ? &s.services.serial : nullptr;
}

// Bytes sent that the line keeps for serial_sent: the last ones.
constexpr std::size_t kSentKept = std::size_t{1} << 20;

// Sends n bytes: kept as sent, and looped back into the receive buffer as
// far as it has room (bytes past it are lost, as a full buffer loses them).
void send(SerialState& l, const char* data, std::size_t n) {
  l.sent.append(data, n);
  if (l.sent.size() > 2 * kSentKept) l.sent.erase(0, l.sent.size() - kSentKept);
  if (!l.loopback) return;
  const std::size_t room = static_cast<std::size_t>(kBufferSize) -
                           std::min(l.incoming.size(), static_cast<std::size_t>(kBufferSize));
  l.incoming.insert(l.incoming.end(), data, data + std::min(n, room));
}

}  // namespace
}  // namespace tovi

using tovi::CallKind;
using tovi::Sim;

#define QV_RS_CALL(name, kind)                                                \
  Sim& s = tovi::sim();                                                       \
  s.sync_point(name, kind);                                                   \
  std::unique_lock lk(s.mu);                                                  \
  if (const std::int32_t injected = tovi::call_fault(s.services, s.elapsed, name)) return injected

extern "C" int32_t f_rs_open(int32_t channel, const int32_t params[11], const char* mode) {
  QV_RS_CALL("f_rs_open", CallKind::kPlain);
  if (channel != tovi::kChannel || params == nullptr || mode == nullptr) return tovi::kFail;
  s.services.serial.open = true;
  return 0;
}

extern "C" int32_t f_rs_close(int32_t channel) {
  QV_RS_CALL("f_rs_close", CallKind::kPlain);
  tovi::SerialState* l = tovi::line(s, channel);
  if (l == nullptr) return tovi::kFail;
  l->open = false;
  return 0;
}

extern "C" int32_t f_rs_putc(int32_t c, int32_t channel) {
  QV_RS_CALL("f_rs_putc", CallKind::kPlain);
  tovi::SerialState* l = tovi::line(s, channel);
  if (l == nullptr) return tovi::kFail;
  const char byte = static_cast<char>(c);
  tovi::send(*l, &byte, 1);
  return 1;
}

extern "C" int32_t f_rs_getc(int32_t channel) {
  QV_RS_CALL("f_rs_getc", CallKind::kPolling);
  tovi::SerialState* l = tovi::line(s, channel);
  if (l == nullptr || l->incoming.empty()) return tovi::kFail;
  const unsigned char c = static_cast<unsigned char>(l->incoming.front());
  l->incoming.pop_front();
  return c;
}

// Sends up to n bytes of data, ending at a zero byte.
extern "C" int32_t f_rs_write(const char* data, int32_t n, int32_t channel) {
  QV_RS_CALL("f_rs_write", CallKind::kPlain);
  tovi::SerialState* l = tovi::line(s, channel);
  if (l == nullptr || n < 0 || (n > 0 && data == nullptr)) return tovi::kFail;
  const std::size_t k = n == 0 ? 0 : strnlen(data, static_cast<std::size_t>(n));
  tovi::send(*l, data, k);
  return static_cast<std::int32_t>(k);
}

extern "C" int32_t f_rs_read(char* buffer, int32_t n, int32_t channel) {
  QV_RS_CALL("f_rs_read", CallKind::kPolling);
  tovi::SerialState* l = tovi::line(s, channel);
  if (l == nullptr || n < 0 || (n > 0 && buffer == nullptr)) return tovi::kFail;
  const std::size_t k = std::min(l->incoming.size(), static_cast<std::size_t>(n));
  std::copy_n(l->incoming.begin(), k, buffer);
  l->incoming.erase(l->incoming.begin(), l->incoming.begin() + static_cast<std::ptrdiff_t>(k));
  return static_cast<std::int32_t>(k);
}

// Commands: 0 bytes waiting to be read, 1 bytes waiting to be sent (none:
// the line sends at once), 2 and 3 clear the buffers, 4 and 5 their sizes.
extern "C" int32_t f_rs_buffer(int32_t channel, int32_t command) {
  QV_RS_CALL("f_rs_buffer", CallKind::kPlain);
  tovi::SerialState* l = tovi::line(s, channel);
  if (l == nullptr) return tovi::kFail;
  switch (command) {
    case 0:
      return static_cast<std::int32_t>(l->incoming.size());
    case 1:
      return 0;
    case 2:
      l->incoming.clear();
      return 0;
    case 3:
      return 0;
    case 4:
    case 5:
      return tovi::kBufferSize;
    default:
      return tovi::kFail;
  }
}

// Bit 0: open; bit 1: bytes wait to be read.
extern "C" int32_t f_rs_status(int32_t channel) {
  QV_RS_CALL("f_rs_status", CallKind::kPolling);
  tovi::SerialState* l = tovi::line(s, channel);
  if (l == nullptr) return 0;
  return tovi::kStatusOpen | (l->incoming.empty() ? 0 : tovi::kStatusData);
}

// Waits up to ticks for size bytes to read (bits 1) or for the sent bytes to
// leave (bits 2): 8 or 16 when that holds, 0 when the time ran out.
extern "C" int32_t f_rs_wait(int32_t channel, int32_t bits, int32_t size, uint32_t ticks) {
  QV_RS_CALL("f_rs_wait", CallKind::kPlain);
  if (tovi::line(s, channel) == nullptr) return tovi::kFail;
  for (std::uint32_t waited = 0;; ++waited) {
    const tovi::SerialState& l = s.services.serial;
    if ((bits & tovi::kWaitWrite) != 0) return tovi::kWriteReady;
    if ((bits & tovi::kWaitRead) != 0 && static_cast<std::int64_t>(l.incoming.size()) >= size) {
      return tovi::kReadReady;
    }
    if (waited >= ticks) return 0;
    lk.unlock();
    s.advance_one_tick();
    lk.lock();
    if (tovi::line(s, channel) == nullptr) return tovi::kFail;
  }
}

#undef QV_RS_CALL

namespace tovi_sim {

void serial_feed(const std::string& bytes) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.services.serial.incoming.insert(s.services.serial.incoming.end(), bytes.begin(), bytes.end());
}

std::string serial_sent() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  const std::string& sent = s.services.serial.sent;
  return sent.substr(sent.size() - std::min(sent.size(), tovi::kSentKept));
}

void set_serial_loopback(bool on) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.services.serial.loopback = on;
}

}  // namespace tovi_sim
