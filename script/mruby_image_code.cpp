// mruby_image_code.cpp - the instruction check of an mruby image: every
// instruction of an irep record decoded by the operand formats of the
// runtime's own mruby (its mruby/ops.h), each operand against the record.
//
// mruby's VM trusts the bytecode's layout: a register operand indexes the
// frame's register stack, which is only as long as the record's register
// count, a pool, symbol or child index reads its table unchecked and a jump
// lands wherever its offset says. The reach of each instruction below is the
// one of the VM's own code for it, including the registers a fallback to a
// method call writes (the block slot after the arguments). What the
// registers hold is not predicted: the runtime's mruby checks it where an
// instruction relies on it (a class for OP_DEF, an array for OP_ARYPUSH, an
// exception or the frame's own break object for OP_RAISEIF, ...) and stops
// the script with a ScriptError.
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

// The instructions that load an integer of their operands into R[a].
bool img_loads_integer(std::uint8_t op) {
  return op == OP_LOADI || op == OP_LOADINEG || (op >= OP_LOADI__1 && op <= OP_LOADI_7) ||
         op == OP_LOADI16 || op == OP_LOADI32;
}

// The arithmetic and comparison instructions on R[a] and R[a+1]: for other
// operands than numbers they call the operator's method, whose frame starts
// at R[a], with R[a+1] its argument and R[a+2] its block slot.
bool img_binary_operator(std::uint8_t op) {
  return op == OP_ADD || op == OP_SUB || op == OP_MUL || op == OP_DIV ||
         (op >= OP_EQ && op <= OP_GE);
}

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
  ImgVerifier(const ImgCode& code, std::vector<std::uint8_t>& child_uses)
      : code_(code), starts_(code.ilen + 1u, 0), child_uses_(child_uses) {}

  bool run() {
    child_uses_.assign(code_.rlen, 0);
    return instruction_starts() && every_operand() && handlers();
  }

 private:
  // Registers r .. r+count-1 lie in the frame.
  bool regs(std::uint32_t r, std::uint32_t count) const { return r + count <= code_.nregs; }
  // The same, where an image may reach the one register past the count:
  // mruby 3.1's own mrbc writes the procedure of `def self.name` (OP_METHOD)
  // there and OP_DEF reads it next (ours counts it in the frame). The VM
  // keeps that slot in every frame (it extends the stack past the count it
  // asks for); a collection between the two may clear it to nil, which
  // OP_DEF refuses, and OP_DEF keeps what it read there in the arena.
  bool regs_or_spare(std::uint32_t r, std::uint32_t count) const {
    return r + count <= code_.nregs + 1u;
  }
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

  // Decodes the whole sequence once, marking where instructions start.
  bool instruction_starts() {
    if (code_.ilen == 0 || code_.nregs == 0) return false;
    ImgInsn insn{};
    for (std::uint32_t at = 0; at < code_.ilen; at = insn.next) {
      if (!img_decode(code_, at, insn)) return false;
      starts_[at] = 1;
    }
    return true;
  }

  // Each instruction's operands against the record and the starts; a
  // method, block or lambda begins with the OP_ENTER that sets up its
  // arguments; the sequence never runs on past its end.
  bool every_operand() {
    ImgInsn insn{};
    std::uint8_t last = OP_NOP;
    for (std::uint32_t at = 0; at < code_.ilen; at = insn.next) {
      img_decode(code_, at, insn);
      if (!operands(insn)) return false;
      if (insn.op == OP_ENTER && (at != 0 || code_.iseq[0] != OP_ENTER)) return false;
      note_child_use(insn);
      last = insn.op;
    }
    const bool called = code_.entry == ImgEntry::kMethod || code_.entry == ImgEntry::kBlock;
    if (called && code_.iseq[0] != OP_ENTER) return false;
    return ends_flow(last);
  }

  void note_child_use(const ImgInsn& i) {
    switch (i.op) {
      case OP_LAMBDA:
      case OP_BLOCK:
        child_uses_[i.b] |= kImgChildBlock;
        break;
      case OP_METHOD:
        child_uses_[i.b] |= kImgChildMethod;
        break;
      case OP_EXEC:
        child_uses_[i.b] |= kImgChildClassBody;
        break;
      default:
        break;
    }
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
  // the block) and, with optional arguments, the table of one JMP per
  // optional argument and one past them, which it skips into by a multiple
  // of the JMP's size.
  bool enter(const ImgInsn& insn) const {
    const std::uint32_t spec = insn.a;
    const std::uint32_t optional = MRB_ASPEC_OPT(spec);
    const std::uint32_t len =
        MRB_ASPEC_REQ(spec) + optional + MRB_ASPEC_REST(spec) + MRB_ASPEC_POST(spec);
    const std::uint32_t kd = (MRB_ASPEC_KEY(spec) > 0 || MRB_ASPEC_KDICT(spec) != 0) ? 1 : 0;
    if (!regs(0, len + kd + 2)) return false;
    for (std::uint32_t i = 0; optional > 0 && i <= optional; ++i) {
      const std::uint32_t pos = insn.next + kImgJumpSize * i;
      if (!start(pos) || code_.iseq[pos] != OP_JMP) return false;
    }
    return optional > 0 || start(insn.next);
  }

  bool operands(const ImgInsn& i) const {
    const std::uint32_t a = i.a;
    const std::uint32_t b = i.b;
    const std::uint32_t c = i.c;
    if (img_loads_integer(i.op)) return regs(a, 1);
    if (img_binary_operator(i.op)) return regs(a, 3);
    switch (i.op) {
      case OP_NOP:
      case OP_CALL:
      case OP_KEYEND:
        return true;
      case OP_STOP:  // ends the top-level record, which alone runs as the VM's outermost frame
        return code_.entry == ImgEntry::kTop;
      case OP_MOVE:
      case OP_RESCUE:
        return regs(a, 1) && regs(b, 1);
      case OP_LOADL:
        return regs(a, 1) && pool(b);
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
        return regs(a, 2) && sym(b);
      case OP_DEF:
        return regs_or_spare(a, 2) && regs(a, 1) && sym(b);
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
      case OP_ADDI:  // falls back to a call with one argument (img_binary_operator)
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
      case OP_EXEC:
        return regs(a, 1) && child(b);
      case OP_METHOD:
        return regs_or_spare(a, 1) && child(b);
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

  // Each catch handler covers whole instructions and goes on at an
  // OP_EXCEPT, which takes the exception over (as mrbc writes every
  // handler): an exception left pending would come back at the next one.
  bool handlers() const {
    for (std::uint16_t n = 0; n < code_.clen; ++n) {
      const std::uint8_t* h = code_.handlers + kImgHandlerSize * n;
      const std::uint32_t begin = bin_to_uint32(h + 1);
      const std::uint32_t end = bin_to_uint32(h + 5);
      const std::uint32_t target = bin_to_uint32(h + 9);
      ImgInsn at_target{};
      if (!(start(begin) || begin == code_.ilen) || !(start(end) || end == code_.ilen) ||
          !start(target) || !img_decode(code_, target, at_target) || at_target.op != OP_EXCEPT) {
        return false;
      }
    }
    return true;
  }

  const ImgCode& code_;
  std::vector<std::uint8_t> starts_;  // 1 where an instruction starts
  std::vector<std::uint8_t>& child_uses_;
};

}  // namespace

bool img_code_check(const ImgCode& code, std::vector<std::uint8_t>& child_uses) {
  return ImgVerifier(code, child_uses).run();
}
