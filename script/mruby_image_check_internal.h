// mruby_image_check_internal.h - the instruction check of the mruby image
// check: one irep record's bytecode against what its record declares.
#ifndef QV_SCRIPT_MRUBY_IMAGE_CHECK_INTERNAL_H
#define QV_SCRIPT_MRUBY_IMAGE_CHECK_INTERNAL_H

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <vector>

// Which entries of an irep record's pool are strings: the pool count is a
// 16-bit field, so one bit per possible entry holds them without allocating.
struct ImgPoolKinds {
  std::size_t count;
  std::bitset<std::size_t{1} << 16> strings;
};

// How the VM enters a record, which decides what its registers hold at its
// first instruction. The top-level record and a class body (OP_EXEC) start
// with every register past self nil. A method (OP_METHOD) starts with what
// its caller left there, until its OP_ENTER has set its arguments and
// locals; so does a block or lambda (OP_BLOCK, OP_LAMBDA), whose other
// registers the VM clears when it yields to it, but not when
// define_method has made it a method.
enum class ImgEntry : std::uint8_t { kTop, kClassBody, kBlock, kMethod };

// How the instructions of a record use each of its child records.
enum : std::uint8_t { kImgChildMethod = 1, kImgChildBlock = 2, kImgChildClassBody = 4 };

// What the instruction check needs of one irep record, gathered by the
// layout walk (every byte named here lies inside the image).
struct ImgCode {
  const std::uint8_t* iseq;
  std::uint32_t ilen;
  const std::uint8_t* handlers;  // clen catch handlers of 13 bytes
  std::uint16_t clen;
  std::uint16_t nlocals;
  std::uint16_t nregs;
  std::uint16_t rlen;
  std::uint16_t slen;
  const ImgPoolKinds* pool;            // which pool entries are strings
  const std::uint16_t* outer_nlocals;  // local counts of the enclosing records, outermost first
  int depth;                           // how many enclosing records there are
  ImgEntry entry;
};

// One decoded instruction: its opcode (after any prefix) and operands.
struct ImgInsn {
  std::uint8_t op;
  std::uint32_t a, b, c;
  std::uint32_t next;  // where the next instruction starts
};

// Decodes the instruction at `at` of the record's sequence as the VM does,
// an EXT1/EXT2/EXT3 prefix widening its first, second or both byte operands
// (EXT3 leaves the one operand of a B instruction a byte, as the VM reads
// it). False when it runs past the sequence, its opcode is unknown or a
// prefix follows a prefix.
bool img_decode(const ImgCode& code, std::uint32_t at, ImgInsn& insn);

// True for the instructions that load an integer of their operands into
// R[a] (OP_LOADI and its short forms): they read nothing and never raise.
bool img_loads_integer(std::uint8_t op);

// True for the arithmetic and comparison instructions on R[a] and R[a+1]
// (OP_ADD .. OP_DIV, OP_EQ .. OP_GE): for other operands than numbers they
// call the operator's method, whose frame starts at R[a], with R[a+1] its
// argument.
bool img_binary_operator(std::uint8_t op);

// True when every instruction of the record decodes by the operand formats
// of the runtime's mruby, from the first byte to the last: each register it
// reaches lies below the record's register count; each pool, symbol and
// child index inside its table; each jump target and catch handler on an
// instruction start; the last instruction never falls through; and the kind
// flow (img_flow_check) accepts it. `child_uses` gets one entry per child
// record: how the record's instructions use it (kImgChild... bits).
bool img_code_check(const ImgCode& code, std::vector<std::uint8_t>& child_uses);

// True when each instruction of the record, at each way into it, finds in
// the registers it reads the kinds of value the VM trusts them to hold:
// never a register not written on every path into it, never one of the
// values mruby keeps for itself (the procedure OP_METHOD makes, what
// OP_EXCEPT hands an ensure handler) but where mrbc reads them itself.
// `starts` marks the instruction starts (1) of the sequence, whose
// instructions decode and whose operands lie inside the record's tables.
bool img_flow_check(const ImgCode& code, const std::vector<std::uint8_t>& starts);

#endif  // QV_SCRIPT_MRUBY_IMAGE_CHECK_INTERNAL_H
