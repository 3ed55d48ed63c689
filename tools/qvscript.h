// qvscript.h - the bytecode assembler and disassembler and the "QVScript.Dat"
// member writer and reader (qvscript tool, tests).
//
// Assembly text, one instruction a line; ';' starts a comment; "name:" at
// the start of a line defines a label.
//
//   mnemonic [operand]     push nop assign storei pushnot add sub mul div or
//                          and xor mod jump eq ne gt lt ge le jz shr shl land
//                          lor clear clear2 op0 op1 op3 op29
//   call CODE [operand]    CODE the FuncList code (decimal or 0x hex)
//   end end2 end3          the one-byte statement ends 0x9E, 0xDE, 0xDF
//   .byte B ...            raw bytes (decimal or 0x hex)
//
// Operands: none (the instruction pops it), an unsigned integer 5, a value
// with decimals or a sign -12.34 (scaled), a variable $990000100, a label
// @name (two bytes), @end (the end target 0xFFFF). A size suffix forces the
// operand width: add.1 5, add.2 5, add.4 5.
#ifndef QV_TOOLS_QVSCRIPT_H
#define QV_TOOLS_QVSCRIPT_H

#include <cstdint>
#include <string>
#include <vector>

namespace qvscript {

// Assembles text: true with the bytes in *out, or false with "line N: ..."
// in *error.
bool assemble(const std::string& text, std::vector<std::uint8_t>* out, std::string* error);
// One instruction a line, "offset: mnemonic operand"; bytes that do not
// form an instruction show as ".byte".
std::string disassemble(const std::vector<std::uint8_t>& code);

struct Entry {
  std::uint16_t number;
  std::vector<std::uint8_t> data;
};
// The "QVScript.Dat" bytes of the entries, in the given order.
std::vector<std::uint8_t> build_member(const std::vector<Entry>& entries);
// Reads a member: true with the entries, false with the reason.
bool read_member(const std::vector<std::uint8_t>& bytes, std::vector<Entry>* entries,
                 std::string* error);

}  // namespace qvscript

#endif
