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

// How the VM enters a record: the top-level record as the outermost frame,
// which alone may end with OP_STOP; a class body (OP_EXEC); a method
// (OP_METHOD) or a block or lambda (OP_BLOCK, OP_LAMBDA), which begins with
// the OP_ENTER that sets up its arguments.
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

// True when every instruction of the record decodes by the operand formats
// of the runtime's mruby, from the first byte to the last: each register it
// reaches lies below the record's register count; each pool, symbol and
// child index inside its table; each jump target and catch handler on an
// instruction start, each handler going on at an OP_EXCEPT; the last
// instruction never falls through. `child_uses` gets one entry per child
// record: how the record's instructions use it (kImgChild... bits).
bool img_code_check(const ImgCode& code, std::vector<std::uint8_t>& child_uses);

#endif  // QV_SCRIPT_MRUBY_IMAGE_CHECK_INTERNAL_H
