// pmc_signo.cpp - conversion between PMC byte addresses and sequential
// signal numbers, and the rewriting of call texts into that notation.
#include "datafunc/pmc_signo.h"

#include <cstring>

#include "base/helpers.h"
#include "datafunc/call_text.h"
#include "datafunc/qvfunc_table.h"

// ---- tables -----------------------------------------------------------------------

// Searched in this order; the first range that holds the byte or number wins.
const PmcSigRange pmc_sig_ranges[kPmcSigRanges] = {
    {3, 1, 1024, 3, 0, 127},
    {3, 10001, 11024, 3, 200, 327},
    {3, 80001, 81024, 3, 1000, 1127},
    {1, 1, 6144, 1, 0, 767},
    {1, 10001, 16144, 1, 1000, 1767},
    {1, 20001, 26144, 1, 2000, 2767},
    {1, 30001, 36144, 1, 3000, 3767},
    {2, 1, 1024, 2, 0, 127},
    {2, 10001, 11024, 2, 200, 327},
    {2, 80001, 81024, 2, 1000, 1127},
    {0, 1, 6144, 0, 0, 767},
    {0, 10001, 16144, 0, 1000, 1767},
    {0, 20001, 26144, 0, 2000, 2767},
    {0, 30001, 36144, 0, 3000, 3767},
    {9, 1, 5000, 9, 0, 9999},
    {5, 1, 64000, 5, 0, 7999},
    {12, 1, 64000, 12, 0, 7999},
    {4, 1, 2000, 4, 0, 249},
    {7, 1, 800, 7, 0, 99},
    {13, 1, 3872, 5, 9016, 9499},
    {14, 1, 64, 5, 9008, 9015},
    {15, 1, 2000, 4, 9000, 9249},
    {16, 1, 160, 7, 900, 919},
};

// Indexed by sequential area code. The codes that appear in pmc_sig_ranges all have a real text
// here, so a number found through the table does not show "***".
const char* const pmc_seq_area_text[kSeqAreaCount] = {"%QG", "%IF", "%Q",  "%I",  "%MA", "%M",
                                                      "***", "%MK", "***", "%R",  "***", "***",
                                                      "%ME", "%S",  "%ST", "%SA", "%SK"};

// The index is the PMC area code: 'D' stands at 9, 'E' at 12. T and C have a letter but no range
// in the table, so they get no sequential number.
const char pmc_sig_letters[] = "GFYXARTKCD**E";

namespace {

constexpr std::int32_t kAreaA = 4;
constexpr std::int32_t kAreaR = 5;
constexpr std::int32_t kAreaK = 7;
// R bytes above this are system relays, which kind codes and plain area
// arguments do not reach.
constexpr std::int32_t kRUserLast = 8999;
// Kind codes carry an area as 100 + area, so 105 is R and 109 is D.
constexpr std::int32_t kKindFirst = 100;
constexpr std::int32_t kKindLast = 199;
// An area argument of 99 names no address; convert_pair leaves such a pair as it is.
constexpr std::int32_t kTypeNone = 99;
constexpr int kBitsPerByte = 8;

// A PMC area code and byte that a plain area argument may not name: the
// alarm and keep-relay areas and the system relays.
bool is_area_without_signo(std::int32_t area, std::int32_t byte) {
  // The table does hold ranges for these areas, so the refusal has to come before the lookup.
  return (area == kAreaR && byte > kRUserLast) || area == kAreaA || area == kAreaK;
}

// The sequential areas that hold bits only, never a byte of a block.
bool is_bit_only_seq_area(std::int32_t seq_area) {
  return seq_area == 4 || seq_area == 7 || (seq_area >= 13 && seq_area <= 16);
}

// One argument pair converted in place: 0 or the conversion's code.
int convert_pair(const QvPmcArg& c, std::int32_t* values) {
  // The positions in the row count from 1, and a bit position of 0 means the function has no bit
  // argument. The references write straight into the caller's values.
  std::int32_t& type = values[c.type_pos - 1];
  std::int32_t& address = values[c.address_pos - 1];
  std::int32_t* bit = c.bit_pos > 0 ? &values[c.bit_pos - 1] : nullptr;
  if (c.kind == QvPmcArgKind::kKindCode) return kind_code_to_signo(&type, &address);
  if (c.kind == QvPmcArgKind::kArea) {
    if (type == kTypeNone) return 0;
    if (is_area_without_signo(type, address)) return kSignoNone;
  }
  // The bit enters the number for kAreaBit alone; other kinds convert the start of the byte.
  const std::int32_t b = c.kind == QvPmcArgKind::kAreaBit && bit != nullptr ? *bit : 0;
  std::int32_t seq = 0;
  std::int32_t number = 0;
  const int rc = pmc_addr_to_signo(type, address, b, &seq, &number);
  if (rc != 0) return rc;
  type = seq;
  address = number;
  // The number now contains the bit, so a bit left in place would count twice. X0 bit 3 becomes
  // area 3, number 1 + 0 x 8 + 3 = 4, bit 0.
  if (bit != nullptr) *bit = 0;
  return 0;
}

void name_only(const char* name, char* out) {
  // Joining with no values gives the name and empty brackets, the form shown when arguments cannot
  // be converted.
  func_args_join(name, 0, nullptr, out, kConvertedCallSize);
}

}  // namespace

// ---- addresses and numbers ----------------------------------------------------------

int pmc_addr_to_signo(std::int32_t area, std::int32_t byte, std::int32_t bit,
                      std::int32_t* seq_area, std::int32_t* number) {
  for (const PmcSigRange& r : pmc_sig_ranges) {
    if (r.pmc_area != area || byte < r.first_byte || byte > r.last_byte) continue;
    // Widened to 64 bits before the multiplication by 8 below.
    const std::int64_t offset = static_cast<std::int64_t>(byte) - r.first_byte;
    std::int64_t n = 0;
    if (r.seq_area == kSeqWordArea) {
      // D10 has offset 10 and becomes word 10 / 2 + 1 = 6; D11 lies inside that word and has no
      // number of its own.
      if (offset % 2 != 0 || bit != 0) return kSignoNone;
      n = offset / 2 + r.first_number;
    } else {
      // X200 bit 2 falls in the range that starts at byte 200 and number 10001, which gives 10003.
      n = r.first_number + offset * kBitsPerByte + bit;
    }
    *seq_area = r.seq_area;
    *number = static_cast<std::int32_t>(n);
    return 0;
  }
  // Bytes between the ranges end here, for example R8000 to R9007.
  return kSignoNone;
}

int signo_to_pmc_addr(std::int32_t seq_area, std::int32_t number, std::int32_t* area,
                      std::int32_t* byte, std::int32_t* bit) {
  for (const PmcSigRange& r : pmc_sig_ranges) {
    if (r.seq_area != seq_area || number < r.first_number || number > r.last_number) continue;
    // The reverse of pmc_addr_to_signo: number 10003 of area 3 has offset 2, hence byte 200, bit
    // 2. In the word area number 6 has offset 5 and gives D10.
    const std::int32_t offset = number - r.first_number;
    *area = r.pmc_area;
    if (r.seq_area == kSeqWordArea) {
      *byte = r.first_byte + offset * 2;
      *bit = 0;
    } else {
      *byte = r.first_byte + offset / kBitsPerByte;
      *bit = offset % kBitsPerByte;
    }
    return 0;
  }
  return kSignoNone;
}

int pmc_letter_to_signo(char letter, std::int32_t address, std::int32_t bit, const char** area_text,
                        std::int32_t* number) {
  // strchr would also find '*' at the unused positions and '\0' at the terminator, so both are
  // ruled out before the search.
  const char* at = letter != '*' && letter != '\0' ? std::strchr(pmc_sig_letters, letter) : nullptr;
  if (at == nullptr) return kSignoNone;
  std::int32_t seq = 0;
  std::int32_t n = 0;
  if (pmc_addr_to_signo(static_cast<std::int32_t>(at - pmc_sig_letters), address, bit, &seq, &n) !=
      0) {
    return kSignoNone;
  }
  *area_text = pmc_seq_area_text[seq];
  *number = n;
  return 0;
}

int kind_code_to_signo(std::int32_t* code, std::int32_t* address) {
  if (*code < kKindFirst || *code > kKindLast) return 0;
  const std::int32_t area = *code - kKindFirst;
  // Tested first because the table would convert these: R9016, for one, is number 1 of area 13.
  if (is_area_without_signo(area, *address)) return kSignoNone;
  std::int32_t seq = 0;
  std::int32_t number = 0;
  // The outputs go to locals, so a refused address leaves the code and address as they were. R2
  // (code 105) becomes number 17, still with code 105.
  if (pmc_addr_to_signo(area, *address, 0, &seq, &number) != 0) return kSignoNone;
  *code = kKindFirst + seq;
  *address = number;
  return 0;
}

int kind_code_from_signo(std::int32_t* code, std::int32_t* number) {
  if (*code < kKindFirst || *code > kKindLast) return 0;
  const std::int32_t seq = *code - kKindFirst;
  if (is_bit_only_seq_area(seq)) return kSignoNone;
  std::int32_t area = 0;
  std::int32_t byte = 0;
  std::int32_t bit = 0;
  // A block starts on a whole byte: number 17 of area 5 is byte 2, bit 0 and passes, while 18 is
  // bit 1 and is refused.
  if (signo_to_pmc_addr(seq, *number, &area, &byte, &bit) != 0 || bit != 0) return kSignoNone;
  *code = kKindFirst + area;
  *number = byte;
  return 0;
}

std::int32_t signo_area_of(std::int32_t area, std::int32_t byte) {
  std::int32_t seq = 0;
  std::int32_t number = 0;
  // Asks for bit 0, so an odd D byte gives -1 although D has a word range.
  return pmc_addr_to_signo(area, byte, 0, &seq, &number) == 0 ? seq : -1;
}

int signo_to_pmc_byte(std::int32_t* area, std::int32_t* number) {
  std::int32_t a = 0;
  std::int32_t byte = 0;
  std::int32_t bit = 0;
  // Same lookup as kind_code_from_signo, but with a plain area code and the result 102. Area and
  // number change together or not at all.
  if (signo_to_pmc_addr(*area, *number, &a, &byte, &bit) != 0 || bit != 0) return kSignoBlockData;
  *area = a;
  *number = byte;
  return 0;
}

int signo_to_pmc_bit(std::int32_t* area, std::int32_t* number, std::int32_t* bit) {
  std::int32_t a = 0;
  std::int32_t byte = 0;
  std::int32_t b = 0;
  if (signo_to_pmc_addr(*area, *number, &a, &byte, &b) != 0) return kSignoBlockData;
  *area = a;
  *number = byte;
  *bit = b;
  return 0;
}

void word_area_even_sizes(std::int32_t area, std::int32_t byte, int count, int* sizes) {
  // A block that starts at an odd D byte also keeps its sizes, since signo_area_of finds no word
  // there.
  if (signo_area_of(area, byte) != kSeqWordArea) return;
  // Rounds up to whole words: 1 becomes 2, 3 becomes 4, and 4 stays 4.
  for (int i = 0; i < count; ++i) sizes[i] = (sizes[i] + 1) / 2 * 2;
}

// ---- call texts -------------------------------------------------------------------

int convert_func_pmc_args(const char* text, char* out) {
  char name[kBracketNameMax + 1] = {};
  std::int32_t values[kQvFuncArgCount] = {};
  int n = 0;
  if (func_args_split(text, name, &n, values) != 0) {
    name_only(name, out);
    return kFuncArgsBad;
  }
  // The row names the PMC addresses among its arguments; a trace must
  // give all of the row's arguments to be converted.
  const QvFuncRow* row = qvfunc_row_named(name);
  const bool matched =
      row != nullptr && std::strcmp(row->name, name) == 0 && !row->facts.pmc_args.empty();
  // With fewer arguments than the row has, a position in pmc_args could point at a value the text
  // did not give.
  if (matched && n < row->argc) {
    name_only(name, out);
    return kFuncArgsBad;
  }
  for (const QvPmcArg& c : matched ? row->facts.pmc_args : std::span<const QvPmcArg>{}) {
    // Pairs are converted in the local array, so a refusal at a later pair drops the earlier
    // results too and no half-converted call is shown.
    const int rc = convert_pair(c, values);
    if (rc != 0) {
      name_only(name, out);
      return rc;
    }
  }
  if (matched) {
    func_args_join(name, n, values, out, kConvertedCallSize);
  } else {
    // Text without a matching row is copied as written instead of being rebuilt from its parsed
    // values.
    copy_text(out, kConvertedCallSize, text != nullptr ? text : "");
  }
  return 0;
}

int convert_trace_text(char* text, std::size_t size) {
  char converted[kConvertedCallSize];
  // Works in a separate buffer because a refused conversion also writes its output; the caller's
  // text is replaced on success alone. Both failure codes, 100 and 101, are reported as 100.
  if (convert_func_pmc_args(text, converted) != 0) return kSignoNone;
  copy_text(text, size, converted);
  return 0;
}
