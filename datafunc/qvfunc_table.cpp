// qvfunc_table.cpp - the QV function table, its name lookups, the FuncList
// rows of the bytecode scripts, the dispatch of a call and the table's own
// rows.
#include "datafunc/qvfunc_table.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "base/alloc.h"
#include "base/archive.h"
#include "base/console.h"
#include "base/data_notes.h"
#include "base/error_box.h"
#include "base/helpers.h"
#include "base/line_scan.h"
#include "base/mdi_keys.h"
#include "base/script_status.h"
#include "base/version_texts.h"
#include "datafunc/call_text.h"
#include "datafunc/macro_qvfunc_internal.h"
#include "datafunc/qvfunc_rows.h"
#include "tovi.h"

namespace {

constexpr char kFuncListMember[] = "FuncList.Dat";
constexpr int kFuncListChannel = 0;
constexpr int kFuncListLineSize = 1024;
// funclist_count is a 16-bit count: rows past this are not kept.
constexpr int kFuncListRowsMax = std::numeric_limits<std::int16_t>::max();

// The literal is split before each "B" because a hex escape takes every hex digit that follows it:
// "\x81B" would be read as one oversized escape instead of two bytes. Keep the breaks when editing
// the text.
constexpr char kFuncListMissingJa[] =
    "Funclist.Dat\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81"
    "B\n"
    "\x83X\x83N\x83\x8A\x83v\x83g\x82\xF0\x8Eg\x97p\x82\xB7\x82\xE9\x8E\x96\x82\xAA\x8Fo\x97\x88"
    "\x82\xDC\x82\xB9\x82\xF1\x81"
    "B\n";
constexpr char kFuncListMissingEn[] =
    "Cannot execute Script because cannot find a file Funclist.Dat.\n";

// "qv_posabs": the CNC screen of function key 232 on the path byte 0xF0.
constexpr std::uint16_t kPosAbsRequest = 0xF0E8;
// 232 is 0xE8, the low byte of kPosAbsRequest, whose high byte is the path byte 0xF0. The two
// constants name the same key and have to change together.
constexpr std::int32_t kPosAbsKey = 232;

// The array element read with its decimal count, as the other field readers
// give it.
std::int32_t idxrdval_field_read(const QvFuncArgs* args, std::int32_t* value,
                                 std::int16_t* decimals) {
  // The answer comes from what idxrdval_field stores through value, not from what it returns, so
  // value must point to real storage even if the caller only wants the returned number.
  idxrdval_field(args, value, decimals);
  return *value;
}

// The PMC addresses in the arguments of the rows that name them.
constexpr QvPmcArg kPmcWrtofs[] = {{4, 5, 0, QvPmcArgKind::kArea}};
// Each entry of these tables holds two neighbouring numbers, a third number and a kind. The third
// is nonzero in the kAreaBit entries alone, where it is 3; every other kind leaves it 0.
constexpr QvPmcArg kPmcWrset[] = {{5, 6, 0, QvPmcArgKind::kArea}};
constexpr QvPmcArg kPmcRdmacro[] = {{2, 3, 0, QvPmcArgKind::kArea}};
constexpr QvPmcArg kPmcWrmacro[] = {{4, 5, 0, QvPmcArgKind::kArea}};
constexpr QvPmcArg kPmcRdmodal[] = {{4, 5, 0, QvPmcArgKind::kArea}};
constexpr QvPmcArg kPmcRdopmsg[] = {{2, 3, 0, QvPmcArgKind::kArea}};
constexpr QvPmcArg kPmcRdprgdir[] = {{4, 5, 0, QvPmcArgKind::kArea}};
constexpr QvPmcArg kPmcProgdel[] = {{2, 3, 0, QvPmcArgKind::kArea}};
constexpr QvPmcArg kPmcProgsrch[] = {{2, 3, 0, QvPmcArgKind::kArea}};
constexpr QvPmcArg kPmcRdexecprog[] = {{2, 3, 0, QvPmcArgKind::kArea}};
constexpr QvPmcArg kPmcIdrdtofs2[] = {{1, 2, 0, QvPmcArgKind::kKindCode}};
constexpr QvPmcArg kPmcIdwrtofs[] = {{1, 2, 0, QvPmcArgKind::kKindCode}};
constexpr QvPmcArg kPmcIdrdmac[] = {{1, 2, 0, QvPmcArgKind::kKindCode}};
constexpr QvPmcArg kPmcIdwrmac[] = {{1, 2, 0, QvPmcArgKind::kKindCode}};
constexpr QvPmcArg kPmcIdprogdel[] = {{1, 2, 0, QvPmcArgKind::kKindCode}};
constexpr QvPmcArg kPmcIdprogsrch[] = {{1, 2, 0, QvPmcArgKind::kKindCode}};
constexpr QvPmcArg kPmcIdrdset2[] = {{1, 2, 0, QvPmcArgKind::kKindCode}};
constexpr QvPmcArg kPmcIdwrset[] = {{1, 2, 0, QvPmcArgKind::kKindCode}};
constexpr QvPmcArg kPmcIdrdpmac2[] = {{1, 2, 0, QvPmcArgKind::kKindCode}};
constexpr QvPmcArg kPmcIdwrpmac2[] = {{1, 2, 0, QvPmcArgKind::kKindCode}};
// A bit address needs three numbers, so this entry reads {1, 2, 3}. The kAreaNoBit entries of
// rdpmc and wrpmc cover the same first two numbers without the bit.
constexpr QvPmcArg kPmcWrpmcb[] = {{1, 2, 3, QvPmcArgKind::kAreaBit}};
constexpr QvPmcArg kPmcRdpmc[] = {{1, 2, 0, QvPmcArgKind::kAreaNoBit}};
constexpr QvPmcArg kPmcWrpmc[] = {{1, 2, 0, QvPmcArgKind::kAreaNoBit}};
constexpr QvPmcArg kPmcRdpmcb[] = {{1, 2, 3, QvPmcArgKind::kAreaBit}};
constexpr QvPmcArg kPmcIdrdpmcb[] = {{1, 2, 0, QvPmcArgKind::kKindCode}};
constexpr QvPmcArg kPmcIdwrpmcb[] = {{1, 2, 0, QvPmcArgKind::kKindCode}};
constexpr QvPmcArg kPmcIdrdpmc[] = {{1, 2, 0, QvPmcArgKind::kKindCode}};
constexpr QvPmcArg kPmcIdwrpmc[] = {{1, 2, 0, QvPmcArgKind::kKindCode}};
// A row with several addresses lists them in rising argument order, and each such table in this
// group ends with a kArea entry. A new address belongs at its place in that order.
constexpr QvPmcArg kPmcSettimer[] = {{2, 3, 0, QvPmcArgKind::kAreaNoBit},
                                     {4, 5, 0, QvPmcArgKind::kArea}};
constexpr QvPmcArg kPmcRdalminfo[] = {{4, 5, 0, QvPmcArgKind::kArea}};
constexpr QvPmcArg kPmcCopyval[] = {{1, 2, 0, QvPmcArgKind::kKindCode},
                                    {6, 7, 0, QvPmcArgKind::kKindCode},
                                    {11, 12, 0, QvPmcArgKind::kArea}};
constexpr QvPmcArg kPmcIdxrdval[] = {{1, 2, 0, QvPmcArgKind::kKindCode},
                                     {3, 4, 0, QvPmcArgKind::kKindCode},
                                     {8, 9, 0, QvPmcArgKind::kArea}};
constexpr QvPmcArg kPmcIdxwrval[] = {{1, 2, 0, QvPmcArgKind::kKindCode},
                                     {3, 4, 0, QvPmcArgKind::kKindCode},
                                     {8, 9, 0, QvPmcArgKind::kKindCode},
                                     {14, 15, 0, QvPmcArgKind::kArea}};
constexpr QvPmcArg kPmcIdxrdvalb[] = {{1, 2, 0, QvPmcArgKind::kKindCode},
                                      {3, 4, 0, QvPmcArgKind::kKindCode},
                                      {7, 8, 0, QvPmcArgKind::kArea}};
constexpr QvPmcArg kPmcIdxwrvalb[] = {{1, 2, 0, QvPmcArgKind::kKindCode},
                                      {3, 4, 0, QvPmcArgKind::kKindCode},
                                      {7, 8, 0, QvPmcArgKind::kKindCode},
                                      {12, 13, 0, QvPmcArgKind::kArea}};
// The longest table: five kKindCode addresses at 1 to 10, two numbers each, followed by the kArea
// entry at 11 and 12.
constexpr QvPmcArg kPmcIdxmvval[] = {
    {1, 2, 0, QvPmcArgKind::kKindCode},  {3, 4, 0, QvPmcArgKind::kKindCode},
    {5, 6, 0, QvPmcArgKind::kKindCode},  {7, 8, 0, QvPmcArgKind::kKindCode},
    {9, 10, 0, QvPmcArgKind::kKindCode}, {11, 12, 0, QvPmcArgKind::kArea}};
constexpr QvPmcArg kPmcIdxwridx[] = {{1, 2, 0, QvPmcArgKind::kKindCode},
                                     {3, 4, 0, QvPmcArgKind::kKindCode},
                                     {9, 10, 0, QvPmcArgKind::kArea}};
constexpr QvPmcArg kPmcRdopmsg2[] = {{3, 4, 0, QvPmcArgKind::kArea}};
constexpr QvPmcArg kPmcRdprgdir2[] = {{3, 4, 0, QvPmcArgKind::kArea}};
constexpr QvPmcArg kPmcMovrlap[] = {{3, 4, 0, QvPmcArgKind::kArea}};
constexpr QvPmcArg kPmcWrpmcbr[] = {{1, 2, 3, QvPmcArgKind::kAreaBit},
                                    {7, 8, 0, QvPmcArgKind::kAreaNoBit},
                                    {9, 10, 0, QvPmcArgKind::kArea}};
constexpr QvPmcArg kPmcRdpmcbr[] = {{1, 2, 3, QvPmcArgKind::kAreaBit},
                                    {7, 8, 0, QvPmcArgKind::kAreaNoBit},
                                    {9, 10, 0, QvPmcArgKind::kArea}};
constexpr QvPmcArg kPmcIdxwrvalbr2[] = {{1, 2, 0, QvPmcArgKind::kKindCode},
                                        {3, 4, 0, QvPmcArgKind::kKindCode},
                                        {13, 14, 0, QvPmcArgKind::kArea}};
constexpr QvPmcArg kPmcIdxrdvalbr2[] = {{1, 2, 0, QvPmcArgKind::kKindCode},
                                        {3, 4, 0, QvPmcArgKind::kKindCode},
                                        {13, 14, 0, QvPmcArgKind::kArea}};
constexpr QvPmcArg kPmcWrcursor[] = {{3, 4, 0, QvPmcArgKind::kKindCode},
                                     {5, 6, 0, QvPmcArgKind::kKindCode},
                                     {7, 8, 0, QvPmcArgKind::kArea}};
constexpr QvPmcArg kPmcRdcursor[] = {{3, 4, 0, QvPmcArgKind::kKindCode},
                                     {5, 6, 0, QvPmcArgKind::kKindCode},
                                     {7, 8, 0, QvPmcArgKind::kArea}};
constexpr QvPmcArg kPmcSwscreen[] = {{2, 3, 0, QvPmcArgKind::kKindCode},
                                     {5, 6, 0, QvPmcArgKind::kArea}};

// What fields, the key-in line, the pads and sequential addressing know of
// the rows beyond the call.
constexpr QvRowFacts kRdpmacroFacts{
    .flags = kQvScaledReader | kQvBcdReader, .field_read = rdpmacro_field, .rebuilt_argc = 3};
constexpr QvRowFacts kRdmacroFacts{.flags = kQvScaledReader | kQvBcdReader,
                                   .field_read = rdmacro_field,
                                   .rebuilt_argc = 4,
                                   .pmc_args = kPmcRdmacro};
constexpr QvRowFacts kIdrdmacFacts{.flags = kQvScaledReader | kQvBcdReader | kQvIndirectReader,
                                   .field_read = idrdmac_field,
                                   .rebuilt_argc = 2,
                                   .pmc_args = kPmcIdrdmac};
constexpr QvRowFacts kIdrdpmac2Facts{.flags = kQvScaledReader | kQvBcdReader | kQvIndirectReader,
                                     .field_read = idrdpmac2_field,
                                     .rebuilt_argc = 2,
                                     .pmc_args = kPmcIdrdpmac2};
// The only facts that give both a number reader and a text reader. The number goes through
// idxrdval_field_read, which adapts idxrdval_field to the result that field_read hands back.
constexpr QvRowFacts kIdxrdvalFacts{.flags = kQvScaledReader | kQvBcdReader,
                                    .field_read = idxrdval_field_read,
                                    .text_read = idxrdval_text,
                                    .rebuilt_argc = 9,
                                    .pmc_args = kPmcIdxrdval};
constexpr QvRowFacts kWrpmcbFacts{.value_slot = 3, .pmc_args = kPmcWrpmcb};
constexpr QvRowFacts kWrpmcFacts{.flags = kQvBcdWriter, .value_slot = 3, .pmc_args = kPmcWrpmc};
constexpr QvRowFacts kRdpmcbFacts{.flags = kQvBcdReader, .pmc_args = kPmcRdpmcb};
constexpr QvRowFacts kRdpmcFacts{.flags = kQvBcdReader | kQvPmcNumberField, .pmc_args = kPmcRdpmc};
constexpr QvRowFacts kWrpmcbrFacts{
    .flags = kQvForcedWriter, .value_slot = 4, .pmc_args = kPmcWrpmcbr};
constexpr QvRowFacts kRdpmcbrFacts{.flags = kQvBcdReader, .pmc_args = kPmcRdpmcbr};
// A pair writer stores a value together with its decimal count. Where these facts name both slots,
// decimals_slot is the one right after value_slot: 1 and 2 here, 11 and 12 for idxwrval, 3 and 4
// for the indirect macro writers.
constexpr QvRowFacts kWrpmacroFacts{
    .flags = kQvBcdWriter | kQvPairWriter, .value_slot = 1, .decimals_slot = 2};
constexpr QvRowFacts kWrmacroFacts{.flags = kQvBcdWriter | kQvPairWriter,
                                   .value_slot = 1,
                                   .decimals_slot = 2,
                                   .pmc_args = kPmcWrmacro};
// Carries the pair writer flag but names no value or decimals slot, so code that handles pair
// writers cannot take it that every one of them has set those two slots.
constexpr QvRowFacts kScriptFacts{.flags = kQvRunsScript | kQvPairWriter, .rebuilt_argc = 15};
constexpr QvRowFacts kScriptasyncFacts{.flags = kQvRunsScript};
constexpr QvRowFacts kIdxwrvalFacts{
    .flags = kQvPairWriter, .value_slot = 11, .decimals_slot = 12, .pmc_args = kPmcIdxwrval};
constexpr QvRowFacts kIdxrdvalbFacts{.flags = kQvScaledReader | kQvBcdReader,
                                     .pmc_args = kPmcIdxrdvalb};
constexpr QvRowFacts kIdxwrvalbFacts{.value_slot = 10, .pmc_args = kPmcIdxwrvalb};
constexpr QvRowFacts kIdxmvvalFacts{.pmc_args = kPmcIdxmvval};
constexpr QvRowFacts kIdxwridxFacts{.pmc_args = kPmcIdxwridx};
constexpr QvRowFacts kIdxwrvalbr2Facts{
    .flags = kQvForcedWriter, .value_slot = 8, .pmc_args = kPmcIdxwrvalbr2};
constexpr QvRowFacts kIdxrdvalbr2Facts{.flags = kQvScaledReader | kQvBcdReader,
                                       .pmc_args = kPmcIdxrdvalbr2};
constexpr QvRowFacts kQvRdpmcstringFacts{.flags = kQvPmcTextField | kQvAlwaysRead};
constexpr QvRowFacts kQvTxtmsgFacts{.flags = kQvTextMessage};
constexpr QvRowFacts kQvImglampFacts{.flags = kQvImageLamp};
constexpr QvRowFacts kWrtofsFacts{.value_slot = 2, .pmc_args = kPmcWrtofs};
constexpr QvRowFacts kWrparamFacts{.value_slot = 3};
constexpr QvRowFacts kWrsetFacts{.value_slot = 3, .pmc_args = kPmcWrset};
constexpr QvRowFacts kRdmodalFacts{.pmc_args = kPmcRdmodal};
constexpr QvRowFacts kRdopmsgFacts{.pmc_args = kPmcRdopmsg};
// Slot 0 is written out because it is a real slot. A field left out of these initializers takes
// whatever default QvRowFacts gives it, which is how the other facts leave slots unset.
constexpr QvRowFacts kProgdelFacts{.value_slot = 0, .pmc_args = kPmcProgdel};
constexpr QvRowFacts kRdprgdirFacts{.flags = kQvTextReader, .pmc_args = kPmcRdprgdir};
constexpr QvRowFacts kProgsrchFacts{.value_slot = 0, .pmc_args = kPmcProgsrch};
constexpr QvRowFacts kRdexecprogFacts{.flags = kQvTextReader, .pmc_args = kPmcRdexecprog};
// These indirect readers carry the flag without a field_read function, unlike kIdrdmacFacts and
// kIdrdpmac2Facts. The flag alone therefore does not promise that field_read can be called.
constexpr QvRowFacts kIdrdtofs2Facts{.flags = kQvIndirectReader, .pmc_args = kPmcIdrdtofs2};
constexpr QvRowFacts kIdrdset2Facts{.flags = kQvIndirectReader, .pmc_args = kPmcIdrdset2};
constexpr QvRowFacts kIdrdpmcFacts{.flags = kQvIndirectReader, .pmc_args = kPmcIdrdpmc};
constexpr QvRowFacts kIdrdpmcbFacts{.flags = kQvIndirectReader, .pmc_args = kPmcIdrdpmcb};
// The facts that set take_slot all use the same layout: take_slot 2 and value_slot 3. Those that
// also write decimals put them in slot 4.
constexpr QvRowFacts kIdwrtofsFacts{.value_slot = 3, .take_slot = 2, .pmc_args = kPmcIdwrtofs};
constexpr QvRowFacts kIdwrmacFacts{.flags = kQvBcdWriter | kQvPairWriter,
                                   .value_slot = 3,
                                   .decimals_slot = 4,
                                   .take_slot = 2,
                                   .pmc_args = kPmcIdwrmac};
constexpr QvRowFacts kIdprogdelFacts{.value_slot = 3, .take_slot = 2, .pmc_args = kPmcIdprogdel};
constexpr QvRowFacts kIdprogsrchFacts{.value_slot = 3, .take_slot = 2, .pmc_args = kPmcIdprogsrch};
constexpr QvRowFacts kIdwrsetFacts{.value_slot = 3, .take_slot = 2, .pmc_args = kPmcIdwrset};
constexpr QvRowFacts kIdwrpmac2Facts{.flags = kQvBcdWriter | kQvPairWriter,
                                     .value_slot = 3,
                                     .decimals_slot = 4,
                                     .take_slot = 2,
                                     .pmc_args = kPmcIdwrpmac2};
constexpr QvRowFacts kIdwrpmcFacts{.value_slot = 3, .take_slot = 2, .pmc_args = kPmcIdwrpmc};
constexpr QvRowFacts kIdwrpmcbFacts{.value_slot = 3, .take_slot = 2, .pmc_args = kPmcIdwrpmcb};
constexpr QvRowFacts kSettimerFacts{.pmc_args = kPmcSettimer};
// The windowed flag comes on top of kQvTextReader and does not replace it. is_text_reader_func
// tests kQvTextReader alone, so a row with only the windowed flag would not count as a text
// reader.
constexpr QvRowFacts kRdalminfoFacts{.flags = kQvTextReader | kQvWindowedTextReader,
                                     .pmc_args = kPmcRdalminfo};
constexpr QvRowFacts kRdprgdir2Facts{.flags = kQvTextReader, .pmc_args = kPmcRdprgdir2};
constexpr QvRowFacts kCopyvalFacts{.pmc_args = kPmcCopyval};
constexpr QvRowFacts kMovrlapFacts{.pmc_args = kPmcMovrlap};
constexpr QvRowFacts kRdopmsg2Facts{.flags = kQvTextReader | kQvWindowedTextReader,
                                    .pmc_args = kPmcRdopmsg2};
constexpr QvRowFacts kWrcursorFacts{.value_slot = 1, .pmc_args = kPmcWrcursor};
constexpr QvRowFacts kRdcursorFacts{.pmc_args = kPmcRdcursor};
constexpr QvRowFacts kSwscreenFacts{.value_slot = 3, .pmc_args = kPmcSwscreen};
constexpr QvRowFacts kRdpmcrealFacts{.flags = kQvBcdReader | kQvRealReader};
constexpr QvRowFacts kWrpmcrealFacts{.flags = kQvRealWriter};
constexpr QvRowFacts kRdpmcsFacts{.flags = kQvBcdReader | kQvPmcTextField | kQvMaskedText};
constexpr QvRowFacts kSetmacvalFacts{.flags = kQvScriptVarWriter};
constexpr QvRowFacts kWrstrFacts{.flags = kQvStringWriter};
constexpr QvRowFacts kRdstrFacts{.flags = kQvStringReader};
// The row macro puts a facts object into every row, so a row with nothing to declare still needs
// one to name.
constexpr QvRowFacts kNoFacts{};
}  // namespace

// Rows with a null function are bound from above when the runtime starts
// (qvfunc_bind): the script services and the parts' value sources and
// commands.
#define QV_ROW(name, function, argc, kind, double_args, task_index, arg_kind, facts) \
  {#name, function, argc, kind, double_args, task_index, QvArgKind::arg_kind, facts},
// Built from the same QV_FUNC_ROWS list as QvRowId, which is what makes an id the index of its
// row; reorder or extend the list, never this array alone. The array is not const because
// qvfunc_bind fills in functions later.
QvFuncRow qvfunc_tbl[kQvFuncRows] = {QV_FUNC_ROWS(QV_ROW)};
#undef QV_ROW

char illegal_func_name[kQvFuncNameMax + 1] = "";

namespace {

// Walks the table from the start and compares whole names with case, so the first of two equal
// names would win. Both a null name and an unknown one give null; nothing is noted, which leaves
// it to the caller whether a miss is worth recording.
QvFuncRow* find_row(const char* name) {
  if (name == nullptr) return nullptr;
  for (QvFuncRow& row : qvfunc_tbl) {
    if (std::strcmp(row.name, name) == 0) return &row;
  }
  return nullptr;
}

// Copies the text instead of keeping the pointer, since callers such as funclist_parse pass a name
// from a local buffer that is gone by the time illegal_qvfunc prints it.
void note_illegal_name(const char* name) {
  copy_text(illegal_func_name, sizeof illegal_func_name, name);
}

// ---- FuncList rows ----

// Appends a cleared row, doubling the room when it is full.
FuncLinkRow* funclist_append(std::int32_t* capacity) {
  // The capacity belongs to the caller and lives only as long as one load, while the count is
  // global. Room grows 16, 32, 64 and so on; the 32767 rows that funclist_dat_read allows end in a
  // room of 32768.
  if (funclist_count == *capacity) {
    const std::int32_t grown = *capacity == 0 ? 16 : *capacity * 2;
    if (funclist_tbl == nullptr) {
      funclist_tbl = static_cast<FuncLinkRow*>(
          checked_calloc(static_cast<std::size_t>(grown), sizeof(FuncLinkRow)));
    } else {
      // Growing may move the whole table, so row pointers from earlier calls are no longer valid.
      // funclist_dat_read finishes each row before it appends the next.
      funclist_tbl = static_cast<FuncLinkRow*>(
          checked_realloc(funclist_tbl, static_cast<std::size_t>(grown) * sizeof(FuncLinkRow)));
    }
    *capacity = grown;
  }
  // The count goes up before the row is filled, so a row exists even if its line turns out to hold
  // nothing usable. The caller's limit keeps this increment within 16 bits. Clearing is needed
  // because memory gained by checked_realloc has no defined content.
  FuncLinkRow* row = &funclist_tbl[funclist_count++];
  *row = FuncLinkRow{};
  return row;
}

// One line "%hx %hu %hu %s": code, argument count, flag (0 a function of the
// table), name. Fields the line lacks stay 0. A number past its 16 bits is
// never read as its low bits: the line ends there, as a line that lacks the
// rest does, and the host is told.
void funclist_parse(const char* line, int line_no, FuncLinkRow* row) {
  // Takes the code and argument count from the line and everything else from the table row of that
  // name. For the line "1A 3 0 rdpmc" the row gets code 26 (0x1A), 3 arguments, and the function,
  // result kind and flags of "rdpmc".
  LineScan scan(line);
  std::uint16_t code = 0;
  std::uint16_t argc = 0;
  std::uint16_t flag = 0;
  char name[kQvFuncNameMax + 1] = "";
  // The chain stops at the first number that cannot be read, so nothing after it is taken from the
  // line. With "1A" alone the code is 26, the count and flag are 0 and no name is read, which the
  // lookup below treats as unknown.
  if (scan.hex_narrowed(&code) && scan.number_narrowed(&argc) && scan.number_narrowed(&flag)) {
    scan.word(name, sizeof name);
  }
  if (scan.refused()) {
    data_note("%s line %d: a number does not fit its 16 bits; the row names no function", kFuncListMember,
              line_no);
  }
  // The row stays cleared but keeps its place: its function is null and the code read from the
  // line is not stored. The table thus has one row for each line read.
  if (flag != 0) return;  // not a function of the table: no function
  // The return value can be ignored because found is filled either way. An unknown name brings
  // illegal_qvfunc into the row, so loading goes on and the runtime stops only if a script really
  // calls that function.
  QvFuncRow found{};
  get_qvfunc_row(name, &found);
  row->code = code;
  // The function is copied by value. Rows that qvfunc_bind fills must be bound before the list is
  // loaded, or the FuncList row keeps the null function it copied.
  row->function = found.function;
  row->argc = static_cast<std::int16_t>(argc);
  row->result_kind = found.result_kind;
  row->double_args = found.double_args;
  row->task_index_flag = found.task_index_flag;
  row->flags = found.facts.flags;
}

}  // namespace

// ---- lookups -----------------------------------------------------------------------

int qvfunc_argc(const char* name) {
  // A result of 0 can mean a row without arguments or no row at all. Unlike the function lookups,
  // this one leaves illegal_func_name untouched.
  const QvFuncRow* row = find_row(name);
  return row != nullptr ? row->argc : 0;
}

int get_qvfunc_row(const char* name, QvFuncRow* out) {
  const QvFuncRow* row = find_row(name);
  if (row != nullptr) {
    *out = *row;
    return 0;
  }
  note_illegal_name(name);
  *out = QvFuncRow{illegal_func_name, illegal_qvfunc, 0, kQvResultNone, 0, 0, QvArgKind::kRecord};
  return -1;
}

// Two kinds of miss look different to the caller: an unknown name gives illegal_qvfunc, which can
// be called and stops the runtime, while a known row that is not bound yet gives null.
// task_index_flag may be null if the flag is not wanted.
QvFunc find_qvfunc(const char* name, std::uint8_t* task_index_flag) {
  const QvFuncRow* row = find_row(name);
  if (row == nullptr) note_illegal_name(name);
  if (task_index_flag != nullptr) *task_index_flag = row != nullptr ? row->task_index_flag : 0;
  return row != nullptr ? row->function : illegal_qvfunc;
}

QvFunc find_qvfunc_noflag(const char* name) { return find_qvfunc(name, nullptr); }

const QvFuncRow* qvfunc_row_of(QvFunc function) {
  // Without this test a null function would match the first row that is still unbound and return
  // that row's name and facts. If several rows share a function, the first in table order stands
  // for all of them.
  if (function == nullptr) return nullptr;
  for (const QvFuncRow& row : qvfunc_tbl) {
    if (row.function == function) return &row;
  }
  return nullptr;
}

const char* qvfunc_name_of(QvFunc function) {
  const QvFuncRow* row = qvfunc_row_of(function);
  return row != nullptr ? row->name : "";
}

// Stops at the bracket and trims nothing: "rdpmc(1,2)" gives 5, while "rdpmc (1)" gives 6 because
// the blank counts as part of the name. The text must not be null.
std::size_t qvfunc_name_length(const char* text) { return std::strcspn(text, "("); }

const char* qvfunc_name_read(const char* text, char (&name)[kQvFuncNameMax + 1]) {
  const std::size_t len = qvfunc_name_length(text);
  // The cut limits only what is stored. The returned position still uses the full length, so it
  // points at the "(" or at the end of the text even when the name was too long for the buffer.
  const std::size_t kept = len < kQvFuncNameMax ? len : kQvFuncNameMax;
  std::memcpy(name, text, kept);
  name[kept] = '\0';
  return text + len;
}

const QvFuncRow* qvfunc_row_named(const char* text) {
  if (text == nullptr) return nullptr;
  char name[kQvFuncNameMax + 1];
  qvfunc_name_read(text, name);
  return find_row(name);
}

// Each binding is judged by itself: a refused one is counted and skipped, and the ones after it
// are still bound. A nonzero result therefore means a partly bound table, not an unchanged one.
int qvfunc_bind(std::span<const QvFuncBinding> bindings) {
  int refused = 0;
  for (const QvFuncBinding& binding : bindings) {
    // The id is compared with the row count before it is used, because qvfunc_row indexes the
    // table without a check of its own.
    QvFuncRow* row = binding.row < kQvFuncRows ? qvfunc_row(binding.row) : nullptr;
    if (row == nullptr || binding.function == nullptr ||
        (row->function != nullptr && row->function != binding.function)) {
      ++refused;
      continue;
    }
    row->function = binding.function;
  }
  return refused;
}

// Has the signature of a row function so that lookups can return it in place of one. It prints the
// last name noted, which is another name than the one behind this call if a later lookup also
// failed.
QvResult illegal_qvfunc(void* /*args*/, int /*second*/) {
  err_print("Function name is illegal !!\n");
  err_print(illegal_func_name);
  err_print("\n");
  fatal_error_screen();
}

// ---- FuncList rows -----------------------------------------------------------------

void funclist_dat_read() {
  // The old table is released and the count set to 0 first, so the list can be loaded again and no
  // code sees a count that belongs to freed rows.
  if (funclist_tbl != nullptr) f_free(funclist_tbl);
  funclist_tbl = nullptr;
  funclist_count = 0;
  if (archive_open_member(ZelDatFile, kFuncListMember, kFuncListChannel) != kArchiveOk) {
    err_print_lang(kFuncListMissingJa, kFuncListMissingEn);
    fatal_error_screen();
  }
  // Starts at 0 to agree with the null table above; funclist_append takes a count equal to the
  // capacity as the sign to allocate.
  std::int32_t capacity = 0;
  char line[kFuncListLineSize];
  int line_no = 0;
  // The row limit is tested before the read, so the loop ends at 32767 rows without taking another
  // line from the archive.
  while (funclist_count < kFuncListRowsMax &&
         archive_read_line(line, sizeof line, kFuncListChannel) == 0) {
    funclist_parse(line, ++line_no, funclist_append(&capacity));
  }
  archive_close(kFuncListChannel);
}

void copy_funclist_kinds() {
  // The link table has no count: the first entry with a null function ends it. FuncList has to be
  // loaded before this runs, since with no rows no code matches and only the flags are set.
  FuncLinkRow* link = drmTimerSetting.pFuncLinkTable;
  if (link == nullptr) return;
  for (; link->function != nullptr; ++link) {
    // The facts follow the link's own function, whatever row its code names.
    const QvFuncRow* own = qvfunc_row_of(link->function);
    link->flags = own != nullptr ? own->facts.flags : 0;
    // The first FuncList row with the link's code wins and the search stops there. If none has it,
    // the link keeps the argument count, result kind and other values it came with.
    for (std::int32_t i = 0; i < funclist_count; ++i) {
      const FuncLinkRow& row = funclist_tbl[i];
      if (row.code != link->code) continue;
      link->argc = row.argc;
      link->result_kind = row.result_kind;
      link->double_args = row.double_args;
      link->task_index_flag = row.task_index_flag;
      break;
    }
  }
}

int funclist_code_of(QvFunc function) {
  // Rows with a nonzero flag in FuncList hold a null function, so without this test a null
  // argument would find one of them and return its code.
  if (function == nullptr) return -1;
  for (std::int32_t i = 0; i < funclist_count; ++i) {
    if (funclist_tbl[i].function == function) return funclist_tbl[i].code;
  }
  return -1;
}

int is_text_reader_func(QvFunc function) {
  return qvfunc_row_has(qvfunc_row_of(function), kQvTextReader) ? 1 : 0;
}

// ---- calling -----------------------------------------------------------------------

QvResult qvfunc_call(QvFunc function, QvArgKind kind, void* args, int second) {
  // With no function there is no row to tell the result kind, so an empty result comes back and
  // the error flag is the only sign of failure. The flag is set here but not cleared by a good
  // call, so a caller that tests it has to clear it first.
  if (function == nullptr) {
    qvfunc_err_flag = 1;
    return QvResult{};
  }
  const QvFuncRow* row = qvfunc_row_of(function);
  // The kind is checked only for table functions called with an argument. Null args pass for every
  // kind, and a function outside the table goes straight to the call; illegal_qvfunc is such a
  // function, so calling it through here still stops the runtime.
  if (row != nullptr && args != nullptr && row->arg_kind != kind) {
    show_error_lines("QVfunc argument is wrong", row->name);
    qvfunc_err_flag = 1;
    return qvfunc_failure(row->result_kind);
  }
  return function(args, second);
}

// The zero record is static, so the pointer stays valid after the call, and it is shared by all
// callers, which is why the result is const. Row functions can then read arguments without testing
// for null.
const QvFuncArgs* qvfunc_args_or_zero(const void* args) {
  static const QvFuncArgs kZero{};
  return args != nullptr ? static_cast<const QvFuncArgs*>(args) : &kZero;
}

QvResult qvfunc_failure(std::uint8_t result_kind) {
  QvResult r;
  switch (result_kind) {
    case kQvResultU16:
    case kQvResultI16:
      // Both 16-bit kinds share the negative value. Cut to an unsigned 16-bit number, -32767
      // becomes 32769, and that is what a reader of the unsigned kind has to compare with.
      r.value = kQvFail16;
      break;
    case kQvResultU32:
    case kQvResultI32:
    case kQvResultI32Alt:
    case kQvResultI32NoTask:
      r.value = kQvFail32;
      break;
    case kQvResultText:
      r.text = kQvFailText;
      break;
    case kQvResultDouble:
      // A NaN is unequal to everything, itself included, so a caller must test for it with
      // std::isnan and not with ==.
      r.real = std::numeric_limits<double>::quiet_NaN();
      break;
    // Kinds without a failure value of their own, kQvResultU8 and kQvResultNone among them, get
    // the result as it was constructed. For these the error flag, not the value, tells of the
    // failure.
    default:
      break;
  }
  return r;
}

// ---- the table's own rows ------------------------------------------------------------

QvResult dum_func(void* /*args*/, int /*second*/) { return QvResult{}; }

// Rows "GetDrvVersion" and "GetQVinfo": the driver version and the edition
// text of the screen data; arguments are ignored.
QvResult qv_GetDrvVersion(void* /*args*/, int /*second*/) {
  QvResult r;
  r.text = GetDrvVersion();
  return r;
}
QvResult qv_GetQVinfo(void* /*args*/, int /*second*/) {
  QvResult r;
  r.text = edition_text();
  return r;
}

QvResult qv_posabs(void* args, int /*second*/) {
  // The request is stored as a signed 16-bit number, so 0xF0E8 becomes -3864 with the same bits.
  // It is posted even when args is null.
  cncscrn_request = static_cast<std::int16_t>(kPosAbsRequest);
  // The argument record is also an output: the key replaces whatever the caller had in arg[0], so
  // that word cannot be relied on after the call.
  if (args != nullptr) static_cast<QvFuncArgs*>(args)->arg[0] = kPosAbsKey;
  return QvResult{};
}

void qvfunc_table_reset() { illegal_func_name[0] = '\0'; }
