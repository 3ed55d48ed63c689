// mruby_image_fuzz.cpp - fuzz target of the mruby image check and of the
// interpreter running what it accepts: each input is taken as an image
// twice when its size field disagrees with its length, as it is and with its
// size field set to its length, so that a damaged image of the right length
// reaches the sections and the instructions. As in the runtime, only an
// image the check accepts reaches mruby's loader, and it then runs on a
// fresh interpreter state of task index 0 (linked with the mruby built with
// the sanitizers and the fuzzer's coverage, so that what the check lets
// through into the VM shows and the paths it takes there count). A run that
// ends in an exception takes the runtime's error path: the exception text
// goes into mrubyExceptionMsg (inspect, backtrace, to_str) and the error box
// is shown. A looping image ends at the clock budget (its reads or its CPU
// time), as the tick budget or the spin limit ends it on the controller.
// Seeds: the images of the runner tests' snippets, of mruby's own test suite
// and of random valid programs (tests/mruby/programs/program_gen.rb).
//
// The custom mutator decodes the image's ireps and their instructions and
// changes them as a damaged or hostile compiler would, so that most mutants
// stay images the check accepts and reach the VM: an operand set to another
// value (a neighbour, a limit, the register count and around it), a
// register operand moved, an opcode replaced by one of the same operand
// format, two instructions of one length swapped, a bit of the code or the
// catch handlers flipped, a register or local count changed; one mutant in
// four is left to libFuzzer's own byte mutations.
#include <mruby.h>
#include <mruby/opcode.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "base/script_status.h"
#include "clock_budget.h"
#include "fuzz_support.h"
#include "script/mruby_image_check.h"
#include "script/runners.h"

namespace {

// Offset and width of the image's size field (big-endian) in its header.
constexpr std::size_t kSizeOffset = 8;
constexpr std::size_t kSizeWidth = 4;
// The script number of the runs (mruby scripts start at 1000).
constexpr int kNumber = 1005;
// About two million instructions a run (the VM reads the clock every 1024).
constexpr int kClockReads = 2000;
// The interpreter's heap, as a small machine file would set it.
constexpr std::uint32_t kMemoryCap = 4u << 20;

// Checks the image and runs it when the check accepts it, from a copy of
// its own size so that a read past it shows.
void run(const std::uint8_t* data, std::size_t size) {
  if (!mruby_image_check(data, size)) return;
  const std::vector<std::uint8_t> image(data, data + size);
  qvfuzz::check(script_state_open(0) == 0, "the interpreter opens");
  ComParm parm{0, -1, 0, 0, 0, 0, 0};
  char message[kMrubyExceptionMsgSize] = {};
  drmTimerSetting.pComParm = &parm;
  mrubyExceptionMsg = message;
  qvfuzz::clock_budget_start();
  qvfuzz::run_to_stop(
      [&] { run_mruby_image(script_mrb_state(0), kNumber, image.data(), image.size(), 0); });
  qvfuzz::check(std::memchr(message, '\0', sizeof message) != nullptr,
                "the exception text ends inside its buffer");
  mrubyExceptionMsg = nullptr;
  drmTimerSetting.pComParm = nullptr;
  script_state_close(0);
  ScriptType = 0;
}

// ---- the mutator ----

// Operand formats of the instructions (mruby/ops.h), and the width of each
// operand: B is a byte (two after an OP_EXT prefix that widens it), S two
// bytes, W three.
enum class Fmt : std::uint8_t { Z, B, BB, BBB, BS, BSS, S, W };
constexpr Fmt kFormat[] = {
#define OPCODE(name, format) Fmt::format,
#include <mruby/ops.h>
#undef OPCODE
};
constexpr int kOpcodes = sizeof kFormat / sizeof kFormat[0];

std::vector<int> operand_widths(Fmt f, int ext) {
  const int a = (ext & 1) != 0 ? 2 : 1;
  const int b = (ext & 2) != 0 ? 2 : 1;
  switch (f) {
    case Fmt::Z: return {};
    case Fmt::B: return {a};
    case Fmt::BB: return {a, b};
    case Fmt::BBB: return {a, b, 1};
    case Fmt::BS: return {a, 2};
    case Fmt::BSS: return {a, 2, 2};
    case Fmt::S: return {2};
    case Fmt::W: return {3};
  }
  return {};
}

// An instruction in the image: where it starts (past any OP_EXT prefix),
// its opcode and where each operand starts and how wide it is.
struct Insn {
  std::size_t at;
  int op;
  std::vector<std::pair<std::size_t, int>> operands;
  std::size_t end;
};

// An irep in the image: where its register and local counts lie, its
// registers, its instructions and its catch handlers.
struct Irep {
  std::size_t nlocals_at;
  std::size_t nregs_at;
  std::uint16_t nregs;
  std::vector<Insn> code;
  std::size_t catch_at;
  std::size_t catch_len;
};

// Reads the ireps of an image (mruby 3.1's layout) as far as they are whole.
class ImageReader {
 public:
  ImageReader(const std::uint8_t* data, std::size_t size) : d_(data), n_(size) {}

  std::vector<Irep> ireps() {
    std::vector<Irep> out;
    // The header (20 bytes) and the irep section's header (12).
    if (n_ < 32 || std::memcmp(d_, "RITE", 4) != 0 || std::memcmp(d_ + 20, "IREP", 4) != 0) {
      return out;
    }
    pos_ = 32;
    record(out, 0);
    return out;
  }

 private:
  bool have(std::size_t k) const { return pos_ + k <= n_; }
  std::uint32_t be(int k) {
    std::uint32_t v = 0;
    for (int i = 0; i < k; ++i) v = (v << 8) | d_[pos_ + i];
    pos_ += k;
    return v;
  }

  bool record(std::vector<Irep>& out, int depth) {
    if (depth > 64 || !have(14)) return false;
    Irep irep{};
    pos_ += 4;  // the record's size
    irep.nlocals_at = pos_;
    pos_ += 2;
    irep.nregs_at = pos_;
    irep.nregs = static_cast<std::uint16_t>(be(2));
    const std::uint32_t children = be(2);
    const std::uint32_t clen = be(2);
    if (!have(4)) return false;
    const std::uint32_t ilen = be(4);
    if (!have(ilen)) return false;
    decode(irep, pos_, pos_ + ilen);
    pos_ += ilen;
    irep.catch_at = pos_;
    irep.catch_len = clen * 13u;
    if (!have(irep.catch_len)) return false;
    pos_ += irep.catch_len;
    out.push_back(std::move(irep));
    if (!pool() || !symbols()) return false;
    for (std::uint32_t i = 0; i < children; ++i) {
      if (!record(out, depth + 1)) return false;
    }
    return true;
  }

  void decode(Irep& irep, std::size_t at, std::size_t end) const {
    while (at < end) {
      int ext = 0;
      int op = d_[at];
      if (op >= OP_EXT1 && op <= OP_EXT3 && at + 1 < end) {
        ext = op - OP_EXT1 + 1;
        op = d_[++at];
      }
      if (op >= kOpcodes) return;
      Insn insn{at, op, {}, at + 1};
      for (const int w : operand_widths(kFormat[op], ext)) {
        insn.operands.emplace_back(insn.end, w);
        insn.end += w;
      }
      if (insn.end > end) return;
      at = insn.end;
      irep.code.push_back(std::move(insn));
    }
  }

  bool pool() {
    if (!have(2)) return false;
    for (std::uint32_t i = be(2); i > 0; --i) {
      if (!have(1)) return false;
      std::size_t k = 0;
      switch (be(1)) {
        case 1: k = 4; break;  // a 32-bit integer
        case 3: k = 8; break;  // a 64-bit integer
        case 5: k = 8; break;  // a float
        case 7:                // a big integer: its length, sign, digits, NUL
          if (!have(1)) return false;
          k = d_[pos_] + 3u;
          break;
        default:  // a string: its length, its bytes, NUL
          if (!have(2)) return false;
          k = be(2) + 1u;
      }
      if (!have(k)) return false;
      pos_ += k;
    }
    return true;
  }

  bool symbols() {
    if (!have(2)) return false;
    for (std::uint32_t i = be(2); i > 0; --i) {
      if (!have(2)) return false;
      const std::uint32_t len = be(2);
      if (len == 0xffff) continue;  // no symbol
      if (!have(len + 1)) return false;
      pos_ += len + 1;
    }
    return true;
  }

  const std::uint8_t* d_;
  std::size_t n_;
  std::size_t pos_ = 0;
};

void put_be(std::uint8_t* at, std::uint32_t v, int width) {
  for (int i = width - 1; i >= 0; --i, v >>= 8) at[i] = static_cast<std::uint8_t>(v);
}

// One change to an instruction, an operand or a count of a random irep;
// false when the irep gave nothing to change.
bool mutate_irep(std::uint8_t* data, const Irep& irep, std::minstd_rand& rng) {
  const auto below = [&](std::uint32_t n) { return n == 0 ? 0u : static_cast<std::uint32_t>(rng() % n); };
  const std::uint32_t nregs = irep.nregs;
  if (irep.code.empty()) return false;
  const Insn& insn = irep.code[below(irep.code.size())];
  switch (below(7)) {
    case 0: {  // an operand to another value
      if (insn.operands.empty()) return false;
      const auto [at, width] = insn.operands[below(insn.operands.size())];
      const std::uint32_t limit = width == 1 ? 0xff : width == 2 ? 0xffff : 0xffffff;
      std::uint32_t v = 0;
      for (int i = 0; i < width; ++i) v = (v << 8) | data[at + i];
      const std::uint32_t choices[] = {v + 1, v - 1, 0, limit, nregs - 1, nregs, nregs + 1,
                                       below(limit + 1), below(nregs + 2)};
      put_be(data + at, choices[below(std::size(choices))] & limit, width);
      return true;
    }
    case 1: {  // the first operand (mostly a register) to another register
      if (insn.operands.empty()) return false;
      const auto [at, width] = insn.operands[0];
      put_be(data + at, below(nregs + 2), width);
      return true;
    }
    case 2: {  // the opcode to another of the same operand format
      std::vector<int> same;
      for (int op = 0; op < kOpcodes; ++op) {
        if (kFormat[op] == kFormat[insn.op] && op != insn.op && (op < OP_EXT1 || op > OP_EXT3)) {
          same.push_back(op);
        }
      }
      if (same.empty()) return false;
      data[insn.at] = static_cast<std::uint8_t>(same[below(same.size())]);
      return true;
    }
    case 3: {  // two instructions of one length swapped
      const Insn& other = irep.code[below(irep.code.size())];
      const std::size_t len = insn.end - insn.at;
      if (&other == &insn || other.end - other.at != len) return false;
      std::vector<std::uint8_t> keep(data + insn.at, data + insn.end);
      std::memmove(data + insn.at, data + other.at, len);
      std::memcpy(data + other.at, keep.data(), len);
      return true;
    }
    case 4: {  // a bit of the instruction flipped
      data[insn.at + below(insn.end - insn.at)] ^= static_cast<std::uint8_t>(1u << below(8));
      return true;
    }
    case 5: {  // a byte of the catch handlers changed
      if (irep.catch_len == 0) return false;
      data[irep.catch_at + below(irep.catch_len)] = static_cast<std::uint8_t>(rng());
      return true;
    }
    default: {  // the register or the local count changed
      const std::size_t at = below(2) == 0 ? irep.nregs_at : irep.nlocals_at;
      const std::uint32_t v = (data[at] << 8) | data[at + 1];
      const std::uint32_t choices[] = {v + 1, v - 1, 0, nregs + 1, below(0x10000)};
      put_be(data + at, choices[below(std::size(choices))] & 0xffff, 2);
      return true;
    }
  }
}

}  // namespace

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size,
                                        std::size_t max_size);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t max_size, unsigned int seed) {
  std::minstd_rand rng(seed);
  if (rng() % 4 != 0) {
    const std::vector<Irep> ireps = ImageReader(data, size).ireps();
    for (int tries = 0; !ireps.empty() && tries < 8; ++tries) {
      if (mutate_irep(data, ireps[rng() % ireps.size()], rng)) return size;
    }
  }
  return LLVMFuzzerMutate(data, size, max_size);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::fresh_controller();
  qvfuzz::clock_reads_max = kClockReads;
  mrbMemoryCap = kMemoryCap;
  run(data, size);
  if (size >= kSizeOffset + kSizeWidth) {
    std::vector<std::uint8_t> sized(data, data + size);
    for (std::size_t i = 0; i < kSizeWidth; ++i) {
      sized[kSizeOffset + i] = static_cast<std::uint8_t>(size >> (8 * (kSizeWidth - 1 - i)));
    }
    // Most mutants keep their size field: the sized image is then the same
    // image, already run.
    if (!std::equal(sized.begin(), sized.end(), data)) run(sized.data(), sized.size());
  }
  return 0;
}
