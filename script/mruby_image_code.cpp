// mruby_image_code.cpp - the instruction check of an mruby image: every
// instruction of an irep record decoded by the operand formats of the
// runtime's own mruby (its mruby/ops.h), each operand against the record.
//
// mruby's VM trusts the bytecode: a register operand indexes the frame's
// register stack, which is only as long as the record's register count, a
// pool, symbol or child index reads its table unchecked and a jump lands
// wherever its offset says. The reach of each instruction below is the one
// of the VM's own code for it, including the registers a fallback to a
// method call writes (the block slot after the arguments).
//
// A few instructions also trust the kind of value a register holds (a class
// for OP_DEF and OP_EXEC, an array for OP_ARYPUSH, a string for OP_STRCAT,
// an exception for OP_RAISEIF, the packed arguments of a call). Our
// mrbc writes them only after the instruction that makes that value, so a
// flow pass over the sequence follows the kinds of the temporaries (the
// registers past the locals, which only this frame writes) and refuses a use
// the value's maker does not reach on every path.
#include <mruby.h>
#include <mruby/dump.h>
#include <mruby/opcode.h>
#include <mruby/proc.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "script/mruby_image_check_internal.h"

namespace {

enum ImgFormat : std::uint8_t {
  kImgFormatZ,
  kImgFormatB,
  kImgFormatBB,
  kImgFormatBBB,
  kImgFormatBS,
  kImgFormatBSS,
  kImgFormatS,
  kImgFormatW,
};

// The operand format of each opcode, from the mruby build's own table.
constexpr ImgFormat kImgFormats[] = {
#define OPCODE(name, format) kImgFormat##format,
#include <mruby/ops.h>
#undef OPCODE
};
constexpr unsigned kImgOpcodes = sizeof kImgFormats / sizeof kImgFormats[0];

// A catch handler: type (1), begin (4), end (4), target (4).
constexpr std::uint32_t kImgHandlerSize = 13;
// The most register kinds the flow pass keeps (instructions times
// registers); our scripts stay far below it.
constexpr std::size_t kImgFlowCellsMax = std::size_t{16} << 20;

// Kinds of value a register may hold at an instruction, as a set of bits.
using ImgKinds = std::uint8_t;
constexpr ImgKinds kImgNil = 1;
constexpr ImgKinds kImgClass = 2;
constexpr ImgKinds kImgProc = 4;
constexpr ImgKinds kImgArray = 8;
constexpr ImgKinds kImgHash = 16;
constexpr ImgKinds kImgString = 32;
constexpr ImgKinds kImgException = 64;  // an exception or a break
constexpr ImgKinds kImgOther = 128;
constexpr ImgKinds kImgAny = 0xff;
// The entry of an optional argument in the jump table after OP_ENTER.
constexpr std::uint32_t kImgJumpSize = 3;

// Reads `width` bytes (big-endian) at `pos`, moving past them.
bool img_operand(const ImgCode& code, std::uint32_t& pos, int width, std::uint32_t& value) {
  if (code.ilen - pos < static_cast<std::uint32_t>(width)) return false;
  value = 0;
  for (int i = 0; i < width; ++i) value = (value << 8) | code.iseq[pos++];
  return true;
}

}  // namespace

bool img_decode(const ImgCode& code, std::uint32_t at, ImgInsn& insn) {
  std::uint32_t pos = at;
  std::uint32_t op = 0;
  if (!img_operand(code, pos, 1, op)) return false;
  unsigned ext = 0;
  if (op == OP_EXT1 || op == OP_EXT2 || op == OP_EXT3) {
    ext = op - OP_EXT1 + 1;
    if (!img_operand(code, pos, 1, op)) return false;
    if (op == OP_EXT1 || op == OP_EXT2 || op == OP_EXT3) return false;
  }
  if (op >= kImgOpcodes) return false;
  const ImgFormat format = kImgFormats[op];
  int a = 0;
  int b = 0;
  int c = 0;
  switch (format) {
    case kImgFormatZ:
      break;
    case kImgFormatB:
      a = 1;
      break;
    case kImgFormatBB:
      a = b = 1;
      break;
    case kImgFormatBBB:
      a = b = c = 1;
      break;
    case kImgFormatBS:
      a = 1;
      b = 2;
      break;
    case kImgFormatBSS:
      a = 1;
      b = c = 2;
      break;
    case kImgFormatS:
      a = 2;
      break;
    case kImgFormatW:
      a = 3;
      break;
  }
  if (a == 1 && (ext == 1 || (ext == 3 && format != kImgFormatB))) a = 2;
  if (b == 1 && (ext & 2) != 0) b = 2;
  insn = {static_cast<std::uint8_t>(op), 0, 0, 0, 0};
  if ((a > 0 && !img_operand(code, pos, a, insn.a)) ||
      (b > 0 && !img_operand(code, pos, b, insn.b)) ||
      (c > 0 && !img_operand(code, pos, c, insn.c))) {
    return false;
  }
  insn.next = pos;
  return true;
}

namespace {

// The slot after self, the arguments and the keyword arguments of a call
// whose argument byte is `n | k << 4`: n or k 15 means packed into one
// register, otherwise n values and k key/value pairs (the VM's mrb_bidx).
std::uint32_t img_block_slot(std::uint32_t argc) {
  const std::uint32_t n = argc & 0xf;
  const std::uint32_t k = (argc >> 4) & 0xf;
  return (n == 15 ? 1 : n) + (k == 15 ? 1 : 2 * k) + 1;
}

class ImgVerifier {
 public:
  explicit ImgVerifier(const ImgCode& code) : code_(code), starts_(code.ilen + 1u, 0) {}

  bool run() {
    if (code_.ilen == 0 || code_.nregs == 0) return false;
    // First the instruction starts, then each instruction against them.
    std::uint32_t at = 0;
    ImgInsn insn{};
    while (at < code_.ilen) {
      if (!img_decode(code_, at, insn)) return false;
      starts_[at] = 1;
      at = insn.next;
    }
    std::uint8_t last = OP_NOP;
    for (at = 0; at < code_.ilen; at = insn.next) {
      img_decode(code_, at, insn);
      if (!operands(insn)) return false;
      last = insn.op;
    }
    return ends_flow(last) && handlers() && flow();
  }

 private:
  // Registers r .. r+count-1 lie in the frame.
  bool regs(std::uint32_t r, std::uint32_t count) const { return r + count <= code_.nregs; }
  bool sym(std::uint32_t i) const { return i < code_.slen; }
  bool child(std::uint32_t i) const { return i < code_.rlen; }
  bool pool(std::uint32_t i) const { return i < code_.pool->count; }
  bool pool_string(std::uint32_t i) const { return pool(i) && code_.pool->strings[i]; }
  bool start(std::uint32_t pos) const { return pos < code_.ilen && starts_[pos] != 0; }
  // A relative jump: the 16-bit offset counts from the next instruction.
  static std::int64_t jump_target(const ImgInsn& insn, std::uint32_t offset) {
    return static_cast<std::int64_t>(insn.next) +
           static_cast<std::int16_t>(static_cast<std::uint16_t>(offset));
  }
  bool jump(const ImgInsn& insn, std::uint32_t offset) const {
    const std::int64_t target = jump_target(insn, offset);
    return target >= 0 && start(static_cast<std::uint32_t>(target));
  }

  // The arguments ARGARY and BLKPUSH read from the frame `lv` levels out
  // (0: this one), up to self, m1 + r + m2 values, the keyword hash when
  // kd is set and the block. An outer frame's values are the locals of an
  // enclosing record.
  bool outer_args(std::uint32_t spec) const {
    const std::uint32_t m1 = (spec >> 11) & 0x3f;
    const std::uint32_t r = (spec >> 10) & 0x1;
    const std::uint32_t m2 = (spec >> 5) & 0x1f;
    const std::uint32_t kd = (spec >> 4) & 0x1;
    const std::uint32_t lv = spec & 0xf;
    const std::uint32_t reach = 1 + m1 + r + m2 + kd + 1;
    if (lv == 0) return regs(0, reach);
    if (static_cast<int>(lv) > code_.depth) return false;
    return reach <= code_.outer_nlocals[code_.depth - static_cast<int>(lv)];
  }

  // OP_ENTER: the registers it fills (self, the arguments, the keyword hash,
  // the block) and the table of one JMP per optional argument after it,
  // which it skips into by a multiple of the JMP's size.
  bool enter(const ImgInsn& insn) const {
    const std::uint32_t spec = insn.a;
    const std::uint32_t optional = MRB_ASPEC_OPT(spec);
    const std::uint32_t len =
        MRB_ASPEC_REQ(spec) + optional + MRB_ASPEC_REST(spec) + MRB_ASPEC_POST(spec);
    const std::uint32_t kd = (MRB_ASPEC_KEY(spec) > 0 || MRB_ASPEC_KDICT(spec) != 0) ? 1 : 0;
    if (!regs(0, len + kd + 2)) return false;
    for (std::uint32_t i = 0; i <= optional; ++i) {
      const std::uint32_t pos = insn.next + kImgJumpSize * i;
      if (!start(pos) || (i < optional && code_.iseq[pos] != OP_JMP)) return false;
    }
    return true;
  }

  bool operands(const ImgInsn& i) const {
    const std::uint32_t a = i.a;
    const std::uint32_t b = i.b;
    const std::uint32_t c = i.c;
    switch (i.op) {
      case OP_NOP:
      case OP_CALL:
      case OP_KEYEND:
      case OP_STOP:
        return true;
      case OP_MOVE:
      case OP_RESCUE:
        return regs(a, 1) && regs(b, 1);
      case OP_LOADL:
        return regs(a, 1) && pool(b);
      case OP_LOADI:
      case OP_LOADINEG:
      case OP_LOADI__1:
      case OP_LOADI_0:
      case OP_LOADI_1:
      case OP_LOADI_2:
      case OP_LOADI_3:
      case OP_LOADI_4:
      case OP_LOADI_5:
      case OP_LOADI_6:
      case OP_LOADI_7:
      case OP_LOADI16:
      case OP_LOADI32:
      case OP_LOADNIL:
      case OP_LOADSELF:
      case OP_LOADT:
      case OP_LOADF:
      case OP_GETUPVAR:  // the frame and slot of an outer variable are checked when run
      case OP_SETUPVAR:
      case OP_EXCEPT:
      case OP_RAISEIF:
      case OP_RETURN:
      case OP_RETURN_BLK:
      case OP_BREAK:
      case OP_ARYDUP:
      case OP_INTERN:
      case OP_OCLASS:
      case OP_SCLASS:
      case OP_TCLASS:
        return regs(a, 1);
      case OP_LOADSYM:
      case OP_GETGV:
      case OP_SETGV:
      case OP_GETSV:
      case OP_SETSV:
      case OP_GETIV:
      case OP_SETIV:
      case OP_GETCV:
      case OP_SETCV:
      case OP_GETCONST:
      case OP_SETCONST:
      case OP_GETMCNST:
      case OP_KEY_P:
      case OP_KARG:
      case OP_MODULE:
        return regs(a, 1) && sym(b);
      case OP_SETMCNST:
      case OP_CLASS:
      case OP_DEF:
        return regs(a, 2) && sym(b);
      case OP_GETIDX:  // falls back to a call of [] with one argument
        return regs(a, 3);
      case OP_SETIDX:  // a call of []= with two arguments
        return regs(a, 4);
      case OP_JMP:
      case OP_JMPUW:
        return jump(i, a);
      case OP_JMPIF:
      case OP_JMPNOT:
      case OP_JMPNIL:
        return regs(a, 1) && jump(i, b);
      case OP_SSEND:
      case OP_SSENDB:
      case OP_SEND:
      case OP_SENDB:
        return regs(a, img_block_slot(c) + 1) && sym(b);
      case OP_SUPER:
        return regs(a, img_block_slot(b) + 1);
      case OP_ARGARY:
        return regs(a, ((b >> 4) & 0x1) != 0 ? 3 : 2) && outer_args(b);
      case OP_BLKPUSH:
        return regs(a, 1) && outer_args(b);
      case OP_ENTER:
        return enter(i);
      case OP_ADD:  // arithmetic and comparisons fall back to a call with one argument
      case OP_SUB:
      case OP_MUL:
      case OP_DIV:
      case OP_EQ:
      case OP_LT:
      case OP_LE:
      case OP_GT:
      case OP_GE:
      case OP_ADDI:
      case OP_SUBI:
        return regs(a, 3);
      case OP_ARRAY:
        return regs(a, b > 0 ? b : 1);
      case OP_ARRAY2:
        return regs(a, 1) && regs(b, c);
      case OP_ARYCAT:
      case OP_STRCAT:
      case OP_HASHCAT:
      case OP_RANGE_INC:
      case OP_RANGE_EXC:
        return regs(a, 2);
      case OP_ARYPUSH:
        return regs(a, b + 1);
      case OP_AREF:
      case OP_ASET:
        return regs(a, 1) && regs(b, 1);
      case OP_APOST:
        return regs(a, c + 1);
      case OP_SYMBOL:
      case OP_STRING:
        return regs(a, 1) && pool_string(b);
      case OP_HASH:
        return regs(a, b > 0 ? 2 * b : 1);
      case OP_HASHADD:
        return regs(a, 2 * b + 1);
      case OP_LAMBDA:
      case OP_BLOCK:
      case OP_METHOD:
      case OP_EXEC:
        return regs(a, 1) && child(b);
      case OP_ALIAS:
        return sym(a) && sym(b);
      case OP_UNDEF:
        return sym(a);
      case OP_ERR:
        return pool_string(a);
      default:  // OP_DEBUG calls a hook the runtime never sets; our mrbc never writes it
        return false;
    }
  }

  // The sequence may not run on past its end.
  static bool ends_flow(std::uint8_t op) {
    return op == OP_JMP || op == OP_JMPUW || op == OP_RETURN || op == OP_RETURN_BLK ||
           op == OP_BREAK || op == OP_STOP || op == OP_ERR;
  }

  // Each catch handler covers whole instructions and goes on at one.
  bool handlers() const {
    for (std::uint16_t n = 0; n < code_.clen; ++n) {
      const std::uint8_t* h = code_.handlers + kImgHandlerSize * n;
      const std::uint32_t begin = bin_to_uint32(h + 1);
      const std::uint32_t end = bin_to_uint32(h + 5);
      const std::uint32_t target = bin_to_uint32(h + 9);
      if (!(start(begin) || begin == code_.ilen) || !(start(end) || end == code_.ilen) ||
          !start(target)) {
        return false;
      }
    }
    return true;
  }

  // The flow pass: the kinds each register may hold at each instruction
  // start, joined over every way in, until nothing changes. The locals may
  // change under any call (a block writes them through its environment), so
  // they are always of any kind; a catch handler or an unwinding jump goes
  // on with any kind in every register.
  bool flow() {
    std::vector<std::uint32_t> order;  // instruction starts in sequence order
    std::vector<std::uint32_t> index(code_.ilen, 0);
    for (std::uint32_t at = 0; at < code_.ilen; ++at) {
      if (starts_[at] == 0) continue;
      index[at] = static_cast<std::uint32_t>(order.size());
      order.push_back(at);
    }
    const std::size_t nregs = code_.nregs;
    if (order.size() > kImgFlowCellsMax / nregs) return false;
    kinds_.assign(order.size() * nregs, 0);
    reached_.assign(order.size(), 0);
    index_ = &index;
    std::vector<ImgKinds> any(nregs, kImgAny);
    join(0, any.data());
    for (std::uint16_t n = 0; n < code_.clen; ++n) {
      join(bin_to_uint32(code_.handlers + kImgHandlerSize * n + 9), any.data());
    }
    ImgInsn insn{};
    for (std::uint32_t at = 0; at < code_.ilen; at = insn.next) {
      img_decode(code_, at, insn);
      if (insn.op == OP_JMPUW)
        join(static_cast<std::uint32_t>(jump_target(insn, insn.a)), any.data());
    }
    std::vector<ImgKinds> out(nregs);
    while (!work_.empty()) {
      const std::uint32_t at = order[work_.back()];
      work_.pop_back();
      const ImgKinds* in = &kinds_[std::size_t{index[at]} * nregs];
      img_decode(code_, at, insn);
      if (!kinds_hold(insn, in)) return false;
      out.assign(in, in + nregs);
      transfer(insn, out.data());
      if (!successors(insn, out.data())) return false;
    }
    return true;
  }

  // Joins `state` into the kinds at instruction start `at`; queues it when
  // they grew.
  void join(std::uint32_t at, const ImgKinds* state) {
    const std::uint32_t i = (*index_)[at];
    ImgKinds* kinds = &kinds_[std::size_t{i} * code_.nregs];
    bool grew = reached_[i] == 0;
    reached_[i] = 1;
    for (std::size_t r = 0; r < code_.nregs; ++r) {
      const ImgKinds joined = static_cast<ImgKinds>(kinds[r] | state[r]);
      if (joined != kinds[r]) {
        kinds[r] = joined;
        grew = true;
      }
    }
    if (grew) work_.push_back(i);
  }

  bool successors(const ImgInsn& i, const ImgKinds* out) {
    switch (i.op) {
      case OP_JMP:
      case OP_JMPUW:
        join(static_cast<std::uint32_t>(jump_target(i, i.a)), out);
        return true;
      case OP_JMPIF:
      case OP_JMPNOT:
      case OP_JMPNIL:
        join(static_cast<std::uint32_t>(jump_target(i, i.b)), out);
        break;
      case OP_ENTER:
        for (std::uint32_t k = 1; k <= MRB_ASPEC_OPT(i.a); ++k)
          join(i.next + kImgJumpSize * k, out);
        break;
      case OP_RETURN:
      case OP_RETURN_BLK:
      case OP_BREAK:
      case OP_STOP:
      case OP_ERR:
        return true;
      default:
        break;
    }
    if (i.next >= code_.ilen) return false;
    join(i.next, out);
    return true;
  }

  // Whether each register holds only `allowed` kinds.
  static bool only(const ImgKinds* in, std::uint32_t r, ImgKinds allowed) {
    return (in[r] & ~allowed) == 0;
  }

  // A call's arguments packed into one array when n is 15 (the VM and
  // mrb_get_args read it unchecked; a keyword hash is checked where read).
  static bool packed_args(const ImgKinds* in, std::uint32_t a, std::uint32_t argc) {
    return (argc & 0xf) != 15 || only(in, a + 1, kImgArray);
  }

  bool kinds_hold(const ImgInsn& i, const ImgKinds* in) const {
    switch (i.op) {
      case OP_DEF:
        return only(in, i.a, kImgClass) && only(in, i.a + 1, kImgProc);
      case OP_EXEC:
        return only(in, i.a, kImgClass);
      case OP_ARYPUSH:
        return only(in, i.a, kImgArray);
      case OP_ARYCAT:
        return only(in, i.a, kImgArray | kImgNil);
      case OP_ASET:
        return only(in, i.b, kImgArray);
      case OP_STRCAT:
      case OP_INTERN:
        return only(in, i.a, kImgString);
      case OP_RAISEIF:
        return only(in, i.a, kImgException | kImgNil);
      case OP_SEND:
      case OP_SENDB:
      case OP_SSEND:
      case OP_SSENDB:
        return packed_args(in, i.a, i.c);
      case OP_SUPER:
        return packed_args(in, i.a, i.b);
      case OP_CALL:  // the body of Proc#call only: self must be the procedure
        return false;
      default:
        return true;
    }
  }

  // The kinds after the instruction.
  void transfer(const ImgInsn& i, ImgKinds* t) const {
    const std::uint32_t a = i.a;
    auto clobber_from = [&](std::uint32_t r) {
      for (; r < code_.nregs; ++r) t[r] = kImgAny;
    };
    switch (i.op) {
      // A call's frame starts at its receiver: the callee may leave anything
      // in the registers from there up.
      case OP_SEND:
      case OP_SENDB:
      case OP_SSEND:
      case OP_SSENDB:
      case OP_SUPER:
      case OP_EXEC:
      case OP_GETIDX:
      case OP_SETIDX:
      case OP_ADD:
      case OP_SUB:
      case OP_MUL:
      case OP_DIV:
      case OP_EQ:
      case OP_LT:
      case OP_LE:
      case OP_GT:
      case OP_GE:
      case OP_ADDI:
      case OP_SUBI:
        clobber_from(a);
        break;
      case OP_ENTER:
        clobber_from(0);
        break;
      case OP_MOVE:
        t[a] = t[i.b];
        break;
      case OP_LOADNIL:
        t[a] = kImgNil;
        break;
      case OP_LOADL:
      case OP_LOADI:
      case OP_LOADINEG:
      case OP_LOADI__1:
      case OP_LOADI_0:
      case OP_LOADI_1:
      case OP_LOADI_2:
      case OP_LOADI_3:
      case OP_LOADI_4:
      case OP_LOADI_5:
      case OP_LOADI_6:
      case OP_LOADI_7:
      case OP_LOADI16:
      case OP_LOADI32:
      case OP_LOADSYM:
      case OP_LOADT:
      case OP_LOADF:
      case OP_INTERN:
      case OP_DEF:
        t[a] = kImgOther;
        break;
      case OP_RESCUE:
        t[i.b] = kImgOther;
        break;
      case OP_TCLASS:
      case OP_OCLASS:
      case OP_CLASS:
      case OP_MODULE:
      case OP_SCLASS:
        t[a] = kImgClass;
        break;
      case OP_METHOD:
      case OP_LAMBDA:
      case OP_BLOCK:
        t[a] = kImgProc;
        break;
      case OP_ARRAY:
      case OP_ARRAY2:
      case OP_ARYDUP:
      case OP_ARYCAT:
        t[a] = kImgArray;
        break;
      case OP_ARGARY:
        t[a] = kImgArray;
        t[a + 1] = kImgAny;
        if (((i.b >> 4) & 0x1) != 0) t[a + 2] = kImgAny;
        break;
      case OP_APOST:
        t[a] = kImgArray;
        for (std::uint32_t r = a + 1; r <= a + i.c; ++r) t[r] = kImgAny;
        break;
      case OP_STRING:
        t[a] = kImgString;
        break;
      case OP_HASH:
        t[a] = kImgHash;
        break;
      case OP_EXCEPT:
        t[a] = kImgException | kImgNil;
        break;
      // Only read registers, or change a value but not its kind.
      case OP_NOP:
      case OP_SETGV:
      case OP_SETSV:
      case OP_SETIV:
      case OP_SETCV:
      case OP_SETCONST:
      case OP_SETMCNST:
      case OP_SETUPVAR:
      case OP_JMP:
      case OP_JMPIF:
      case OP_JMPNOT:
      case OP_JMPNIL:
      case OP_JMPUW:
      case OP_RAISEIF:
      case OP_RETURN:
      case OP_RETURN_BLK:
      case OP_BREAK:
      case OP_ARYPUSH:
      case OP_ASET:
      case OP_STRCAT:
      case OP_HASHADD:
      case OP_HASHCAT:
      case OP_KEYEND:
      case OP_ALIAS:
      case OP_UNDEF:
      case OP_STOP:
      case OP_ERR:
        break;
      default:  // writes R[a] with a value of any kind
        t[a] = kImgAny;
        break;
    }
    for (std::uint32_t r = 0; r < code_.nlocals && r < code_.nregs; ++r) t[r] = kImgAny;
  }

  const ImgCode& code_;
  std::vector<std::uint8_t> starts_;  // 1 where an instruction starts
  // The flow pass: kinds per instruction (in sequence order) and register,
  // whether an instruction was reached, the instructions to visit again and
  // the instruction of each start.
  std::vector<ImgKinds> kinds_;
  std::vector<std::uint8_t> reached_;
  std::vector<std::uint32_t> work_;
  const std::vector<std::uint32_t>* index_ = nullptr;
};

}  // namespace

bool img_code_check(const ImgCode& code) { return ImgVerifier(code).run(); }
