// pmc_signo.h - PMC addresses in the sequential signal notation.
//
// Some PMC models number their signals within named areas ("%I", "%Q",
// "%M", ...) instead of addressing them by area letter, byte and bit. The
// runtime works with byte addresses; these functions convert both ways, for
// the call texts shown in traces and for the contents of indirect blocks and
// array descriptors. A bit area counts bits (first number + (byte - first
// byte) x 8 + bit); the word area "%R" (sequential area 9) counts 16-bit
// words over the even byte offsets of D.
#ifndef QV_DATAFUNC_PMC_SIGNO_H
#define QV_DATAFUNC_PMC_SIGNO_H

#include <cstddef>
#include <cstdint>

// One range of the conversion table: numbers first..last of a sequential
// area are the bytes first..last of a PMC area.
struct PmcSigRange {
  std::int32_t seq_area;
  std::int32_t first_number;
  std::int32_t last_number;
  std::int32_t pmc_area;
  std::int32_t first_byte;
  std::int32_t last_byte;
};

constexpr int kPmcSigRanges = 23;
extern const PmcSigRange pmc_sig_ranges[kPmcSigRanges];
// The sequential area that counts 16-bit words ("%R", over D).
constexpr std::int32_t kSeqWordArea = 9;
constexpr int kSeqAreaCount = 17;
// Text of a sequential area code 0..16 ("***" for codes no range uses).
extern const char* const pmc_seq_area_text[kSeqAreaCount];
// The PMC area letter at the position of its area code ('*' at 10 and 11).
extern const char pmc_sig_letters[];

// Result of a conversion that has no answer; 102 for the block conversions.
constexpr int kSignoNone = 100;
constexpr int kSignoBlockData = 102;

// The sequential area and number of a PMC byte and bit: 0, or 100 when no
// range holds the byte or, in the word area, the byte offset is odd or the
// bit is not 0.
int pmc_addr_to_signo(std::int32_t area, std::int32_t byte, std::int32_t bit,
                      std::int32_t* seq_area, std::int32_t* number);
// The PMC area, byte and bit of a sequential number: 0, or 100 when no range
// holds it.
int signo_to_pmc_addr(std::int32_t seq_area, std::int32_t number, std::int32_t* area,
                      std::int32_t* byte, std::int32_t* bit);
// Area text and number of a PMC signal (area letter, byte, bit): 0, or 100
// when the signal has no sequential number (the outputs are then untouched).
int pmc_letter_to_signo(char letter, std::int32_t address, std::int32_t bit, const char** area_text,
                        std::int32_t* number);
// An indirect kind code 100 + PMC area and its byte address become 100 +
// sequential area and the number: 0, or 100 for A, K, R above 8999 or an
// address without a number. Codes outside 100..199 are left alone (0).
int kind_code_to_signo(std::int32_t* code, std::int32_t* address);
// The reverse: 100 + sequential area and a number become 100 + PMC area and
// the byte: 0, or 100 for the bit-only areas 4, 7, 13..16, a number without a
// byte or one that names a bit other than 0. Codes outside 100..199 are left
// alone (0).
int kind_code_from_signo(std::int32_t* code, std::int32_t* number);
// The sequential area that holds the byte (bit 0) of a PMC area; -1 when none.
std::int32_t signo_area_of(std::int32_t area, std::int32_t byte);
// A sequential area and number in place become the PMC area and byte: 0, or
// 102 when no range holds the number or it names a bit other than 0.
int signo_to_pmc_byte(std::int32_t* area, std::int32_t* number);
// The same with the bit: 0, or 102 when no range holds the number.
int signo_to_pmc_bit(std::int32_t* area, std::int32_t* number, std::int32_t* bit);
// Rounds the count element sizes of a block up to even numbers when the block
// starts in the word area (PMC area and byte of its first element).
void word_area_even_sizes(std::int32_t area, std::int32_t byte, int count, int* sizes);

// Room a converted call text needs (a bracket-form name, 15 values and the
// brackets).
constexpr std::size_t kConvertedCallSize = 256;
// Rewrites the PMC address arguments of a bracket-form call text
// (name[a_b_c]) into the sequential notation, into out (kConvertedCallSize
// bytes): 0 (a name without conversions is copied), or 100 / 101 with out set
// to the name followed by "[]".
int convert_func_pmc_args(const char* text, char* out);
// The same in place (text holds size bytes; the result is cut to them): 0, or
// 100 with the text left as it was.
int convert_trace_text(char* text, std::size_t size);

#endif
