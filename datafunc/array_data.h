// array_data.h - tables kept in controller memory and described there too.
//
// A header block (ArrayInfo) in PMC or macro memory says where the records of
// a table of up to three dimensions lie, how large one record is and how many
// records each dimension has; an index block holds the selected record. The
// array rows (array_qvfunc.cpp) read and write fields of that record through
// the typed readers and writers here. Every index is checked against the
// header before an address is formed, and an address outside the PMC's byte
// range is refused, so no access leaves the described table.
#ifndef QV_DATAFUNC_ARRAY_DATA_H
#define QV_DATAFUNC_ARRAY_DATA_H

#include <cstdint>

// ---- codes ----------------------------------------------------------------------------
constexpr int kArrOk = 0;
constexpr int kArrKind = 100;
constexpr int kArrAddress = 101;
constexpr int kArrRecordSize = 102;
constexpr int kArrDimensions = 103;
constexpr int kArrMaxIndex = 104;
constexpr int kArrSelIndex = 105;
constexpr int kArrDataType = 106;
constexpr int kArrBitType = 107;
constexpr int kArrCopyMode = 108;
constexpr int kArrCopyRejected = 109;
constexpr int kArrIndexMode = 110;
// Platform failures: the family in the high byte, the platform code's low byte.
constexpr int kArrPmcRead = 0x100;
constexpr int kArrPmcWrite = 0x200;
constexpr int kArrMacroRead = 0x300;
constexpr int kArrMacroWrite = 0x400;
constexpr int kArrPcodeRead = 0x500;
constexpr int kArrPcodeWrite = 0x600;

// Kinds of a data reference (code / 100).
constexpr std::int16_t kRefPmc = 1;
constexpr std::int16_t kRefMacro = 2;
constexpr std::int16_t kRefPcode = 3;

// A place in controller memory that moves on by every typed access: PMC
// bytes of an area of the current unit, or macro / P-code variables of a path
// (0 the current one).
struct DataRef {
  std::int16_t kind = 0;
  std::int16_t path = 0;
  std::int16_t area = 0;
  std::int32_t address = 0;
};

struct ArrayInfo {
  std::int16_t dims = 0;
  std::int16_t max_index[3] = {0, 0, 0};
  std::int16_t record_size = 0;
  std::int16_t offset = 0;
  DataRef data;
};

struct SelIndex {
  std::int16_t data_offset = 0;
  std::int16_t data_length = 0;
  std::int16_t index[3] = {0, 0, 0};
};

// A macro value: value x 10^-decimals; {0, -1} is vacant (the vacancy rule
// of the call layer, macro_pair_is_vacant), and a negative decimal count
// with any other value is a value of 1e9 or more.
struct MacroValue {
  std::int32_t value = 0;
  std::int16_t decimals = 0;
};
// The value as a double; vacant reads as 0.
double macro_value_number(MacroValue v);

// code 1xx (PMC area xx), 2xx (macro variables of path xx), 3xx (P-code
// variables of path xx) with its address: 0, or 100 for another kind or a
// PMC area outside the table.
int dataref_from_code(std::int32_t code, std::int32_t address, DataRef* out);

// The five stored header fields from a copy of ref.
int array_read_header(DataRef ref, ArrayInfo* out);
// The selected index from a copy of ref (with_move_words: the data offset and
// data length words come first), checked against the header and moved by its
// array offset.
int array_read_index(DataRef ref, const ArrayInfo& info, SelIndex* out, bool with_move_words);
// The reference of the selected record: 0, 103 for a bad dimension count,
// 101 when the address leaves the addressable range.
int array_record_ref(const ArrayInfo& info, const SelIndex& sel, DataRef* out);
// Header, index and record in one: the record reference in *record.
int array_resolve(std::int32_t header_code, std::int32_t header_address,
                  std::int32_t index_code, std::int32_t index_address, ArrayInfo* info,
                  SelIndex* sel, DataRef* record, bool with_move_words = false);
// Moves ref by n units (bytes in the PMC, variables in macro memory): 0 or
// 101 when it leaves the addressable range.
int dataref_advance(DataRef* ref, std::int64_t n);

// ---- typed access (success advances the reference) -------------------------------------
int ref_read_byte(DataRef* ref, std::uint8_t* out);
int ref_read_word(DataRef* ref, std::uint16_t* out);
int ref_read_long(DataRef* ref, std::int32_t* out);
int ref_read_macro(DataRef* ref, MacroValue* out);
int ref_write_byte(DataRef* ref, std::uint8_t v);
int ref_write_word(DataRef* ref, std::uint16_t v);
int ref_write_long(DataRef* ref, std::int32_t v);
int ref_write_macro(DataRef* ref, MacroValue v);

// Bits offset..offset+count-1 (count 0..32) of a PMC reference; the
// reference does not move.
int ref_read_bits(const DataRef& ref, std::int32_t offset, std::int32_t count,
                  std::uint32_t* out);
int ref_write_bits(const DataRef& ref, std::int32_t offset, std::int32_t count,
                   std::uint32_t value);

// The follow-up write of idxwrval / idxwrvalb.
int ref_write_op(DataRef ref, std::int32_t op, std::int32_t operand);

// Splits a double into a long and decimal places (12.5 gives 125, 1).
void value_split(double v, std::int32_t* value, std::int16_t* decimals);

// Writes code's low byte as a word into R, D or E at byte address: 0
// written, 1 not (area 99 and other areas write nothing).
int array_result_to_pmc(std::int32_t area, std::int32_t address, std::int32_t code);

// The text of a code into out (size bytes).
void array_error_text(int code, char* out, int size);
// The box "name[]", "  Return Value = n", "  text"; nothing for code 0.
void array_error_box(const char* name, int code);
// The same box with the given third line; without one (null) the platform
// text of a code of 256 or more, or an empty line.
void array_error_box_text(const char* name, int code, const char* text);

// The key-in text as a number of data type 4 (the only one taken): a
// whole number with an optional '-', a fraction after '.' dropped, within
// -2147483647..2147483647; 0 with *value and *decimals (0), or 1 refused.
int keyin_number_parse(const char* text, std::int32_t* value, std::int16_t* decimals, int type);

#endif
