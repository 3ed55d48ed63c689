// charts_internal.h - the data access of the line, bar and pie charts.
//
// A chart reads its values from PMC memory (source kind 0) or from P-code
// macro variables (source kind 1, the address is the variable number). Every
// failed access shows its three-line error box: the message, the call in its
// trace form and "  Return Value= %d".
#ifndef QV_PARTS_CHARTS_INTERNAL_H
#define QV_PARTS_CHARTS_INTERNAL_H

#include <cstdint>

// Source kinds of the charts.
constexpr int kChartSourcePmc = 0;
constexpr int kChartSourcePcode = 1;

// A value of the chart's source: {PMC type code, address, data type 0 byte,
// 1 word, 2 long}.
struct ChartDataRef {
  int type;
  std::int32_t address;
  int data_type;
};
// A bit: {PMC type code, byte address, bit number (modulo 8)}.
struct ChartBitRef {
  int type;
  std::int32_t address;
  int bit;
};

// Bytes between consecutive values of a data reference: 1 for P-code
// sources and bytes, 2 for words, 4 for longs (any other data type 1).
int chart_address_step(int source, int data_type);

// The address of value index of a reference that starts at first, step
// apart; one past the 32-bit range saturates, which every source refuses.
std::int32_t chart_value_address(std::int32_t first, int index, int step);

// Reads a value: true, or false after the error box.
bool chart_read_value(int source, const ChartDataRef& ref, std::int32_t* out);
bool chart_write_value(int source, const ChartDataRef& ref, std::int32_t value);
bool chart_read_bit(int source, const ChartBitRef& ref, int* out);
bool chart_write_bit(int source, const ChartBitRef& ref, int on);
// Reads the bit and writes its inverse.
bool chart_toggle_bit(int source, const ChartBitRef& ref);
// True when the two bits were read and differ (a failed read shows its box
// and gives false).
bool chart_bits_differ(int source, const ChartBitRef& request, const ChartBitRef& ack);

// 1 when the call text runs a script (its row has kQvRunsScript).
std::uint8_t chart_script_flag(const char* text);
// A value of a script chart: the value becomes the field input value and the
// call text runs; its result replaces *value. False after the error box.
bool chart_script_value(const char* text, std::int32_t* value);

#endif
