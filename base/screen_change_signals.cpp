// screen_change_signals.cpp - the PMC signals of screen changes.
#include "base/screen_change_signals.h"

#include <cstring>

#include "base/call_layer.h"
#include "base/screen_lists.h"
#include "base/sram.h"

namespace {

constexpr int kResponseWords = kAutoChgPositions;

// The PMC byte at address of a PMC type; false on a read error.
bool read_pmc_byte(std::int32_t type, std::int32_t address, PmcBlock<1>* blk) {
  return call_pmc_rdpmcrng(type, kPmcDataByte, address, address, kPmcBlockByteLength, blk) == 0;
}

// The bit of a configured signal: 0/1, or 0 when not configured or unreadable.
int signal_bit(const PmcSignalDesc& sig) {
  if (sig.type == kPmcSignalNone) return 0;
  PmcBlock<1> blk{};
  if (!read_pmc_byte(sig.type, sig.address, &blk)) return 0;
  const int mask = sig.bit >= 0 && sig.bit < 8 ? 1 << sig.bit : 0;
  return (blk.data[0] & mask) != 0 ? 1 : 0;
}

bool autochg_enabled() { return dramAutoChgCntl.enabled != 0; }

// The first and last byte of n words from word `word` of a word area; false
// when the area's first word or these words would leave the PMC's byte
// addresses.
bool word_range(const PmcSignalDesc& area, int word, int n, int* first, int* last) {
  const std::int64_t start = std::int64_t{area.address} + 2 * std::int64_t{word};
  if (!pmc_bytes_fit(area.address, 2) || !pmc_bytes_fit(start, 2 * std::int64_t{n})) return false;
  *first = static_cast<int>(start);
  *last = static_cast<int>(start + 2 * n - 1);
  return true;
}

// Writes n PMC words from word `word` of the area on, all holding value.
void write_pmc_words(const PmcSignalDesc& area, int word, int n, std::int16_t value) {
  int first = 0;
  int last = 0;
  if (!word_range(area, word, n, &first, &last)) return;
  PmcBlock<2 * kResponseWords> blk{};
  blk.head = {static_cast<std::int16_t>(area.type), static_cast<std::int16_t>(kPmcDataWord),
              static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(last)};
  for (int i = 0; i < n; ++i) std::memcpy(blk.data + 2 * i, &value, sizeof value);
  call_pmc_wrpmcrng(kPmcBlockHeaderSize + 2 * n, &blk);
}

}  // namespace

int scrn_change_inhibited() {
  if (scrn_inhibit_sig.type == kPmcSignalNone) return 0;
  PmcBlock<1> blk{};
  if (!read_pmc_byte(scrn_inhibit_sig.type, scrn_inhibit_sig.address, &blk)) return 0;
  const std::uint8_t b = blk.data[0];
  const std::int32_t t = scrn_inhibit_sig.threshold;
  if (t >= 0) return b > static_cast<std::uint8_t>(t) ? 1 : 0;
  // The low 8 bits of -t, negated in unsigned arithmetic: any threshold
  // (the lowest 32-bit one too) has one.
  const auto limit = static_cast<std::uint8_t>(0u - static_cast<std::uint32_t>(t));
  return b < limit ? 1 : 0;
}

int action_info_touch_signal() { return signal_bit(action_info_sig[kActionInfoTouch]); }

int action_info_mode_signal() { return signal_bit(action_info_sig[kActionInfoMode]); }

int autochg_key_mode_signal() {
  if (!autochg_enabled()) return 0;
  return signal_bit(autochg_sig[kAutoChgKeyMode]);
}

int autochg_req_signal() {
  if (switch_walk_running() != 0 || !autochg_enabled()) return 0;
  return signal_bit(autochg_sig[kAutoChgRequest]);
}

int autochg_ack_signal() {
  if (switch_walk_running() != 0 || !autochg_enabled()) return 0;
  return signal_bit(autochg_sig[kAutoChgAck]);
}

void autochg_ack_toggle() {
  const PmcSignalDesc& sig = autochg_sig[kAutoChgAck];
  if (!autochg_enabled() || sig.type == kPmcSignalNone) return;
  PmcBlock<1> blk{};
  if (!read_pmc_byte(sig.type, sig.address, &blk)) return;
  const int mask = sig.bit >= 0 && sig.bit < 8 ? 1 << sig.bit : 0;
  blk.data[0] = static_cast<std::uint8_t>(blk.data[0] ^ mask);
  call_pmc_wrpmcrng(kPmcBlockByteLength, &blk);
}

void autochg_read_screen_no(std::uint16_t* number, AutoChgRequest* rec) {
  *number = 0;
  const PmcSignalDesc& sig = autochg_sig[kAutoChgScreenNo];
  if (!autochg_enabled() || sig.type == kPmcSignalNone) return;
  const int n = (rec->autochg_flags & kAutoChgElevenNumbers) != 0 ? kAutoChgPositions : 1;
  int first = 0;
  int last = 0;
  if (!word_range(sig, 0, n, &first, &last)) return;
  PmcBlock<2 * kAutoChgPositions> blk{};
  if (call_pmc_rdpmcrng(sig.type, kPmcDataWord, first, last, kPmcBlockHeaderSize + 2 * n, &blk) !=
      0) {
    return;
  }
  std::memcpy(rec->requested, blk.data, static_cast<std::size_t>(2 * n));
  *number = rec->requested[0];
}

void autochg_write_screen_no(std::int16_t number, std::int16_t position,
                             const AutoChgRequest* rec) {
  const PmcSignalDesc& sig = autochg_sig[kAutoChgResponse];
  if (sig.type == kPmcSignalNone) return;
  write_pmc_words(sig, position, 1, number);
  if ((rec->autochg_flags & kAutoChgElevenNumbers) != 0 && number == 0 && position == 0) {
    write_pmc_words(sig, 1, kResponseWords - 1, 0);
  }
}

int switch_walk_running() {
  return Qvprmcntl[kQvprmSwitchWalk] != 0 && ctrlnum_info[kCtrlNumTestRunning] != 0 ? 1 : 0;
}
