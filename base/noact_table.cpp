// noact_table.cpp - reading "NOACTTBL.INF" into the no-action signal table.
#include "base/noact_table.h"

#include "base/alloc.h"
#include "base/call_layer.h"
#include "base/line_scan.h"
#include "base/memfile.h"
#include "base/signals.h"
#include "tovi.h"

NoActTbl noact_tbl = {};
std::int16_t* screen_redraw_req = nullptr;

namespace {

// Header "%hd %hd": slot count and declared dynamic slots; a missing number
// or a negative one is 0.
void read_header(std::int16_t* slots, std::int16_t* dynamic) {
  *slots = 0;
  *dynamic = 0;
  char line[kMemberLineSize];
  if (memfile_gets(line, kMemberLineSize) == nullptr) return;
  LineScan scan(line);
  if (scan.number_narrowed(slots)) scan.number_narrowed(dynamic);
  if (*slots < 0) *slots = 0;
  if (*dynamic < 0) *dynamic = 0;
}

void allocate(std::int16_t slots, std::int16_t dynamic) {
  if (dynamic > 0) {
    noact_tbl.table = static_cast<NoActTable*>(checked_calloc(1, sizeof(NoActTable)));
    noact_tbl.table->rows =
        static_cast<NoActRow**>(checked_calloc(static_cast<std::size_t>(slots), sizeof(NoActRow*)));
    noact_tbl.dyn_rows =
        static_cast<NoActRow*>(checked_calloc(static_cast<std::size_t>(dynamic), sizeof(NoActRow)));
    noact_tbl.dyn_count = dynamic;
  }
  if (screen_redraw_req == nullptr) {
    screen_redraw_req = static_cast<std::int16_t*>(checked_calloc(1, sizeof(std::int16_t)));
  }
  clear_screen_redraw_request();
  if (slots > 0)
    noact_tbl.state =
        static_cast<std::uint8_t*>(checked_calloc(static_cast<std::size_t>(slots), 1));
  noact_tbl.slot_count = static_cast<std::uint16_t>(slots);
}

// Reads slot i from its line "%d %d %d %d" (area type, byte address, data
// type, invert flag; the flag may be missing): 0, or the reader's failure
// result. A line without the first three numbers leaves the slot static with
// state 0.
std::int32_t read_slot(int i, const char* line) {
  LineScan scan(line);
  std::int32_t area = 0;
  std::int32_t address = 0;
  std::int32_t data_type = 0;
  std::int32_t invert = 0;
  if (!(scan.number_narrowed(&area) && scan.number_narrowed(&address) &&
        scan.number_narrowed(&data_type)))
    return 0;
  scan.number_narrowed(&invert);
  const bool dynamic = area < 0;
  if (dynamic) {
    // The declared rows are all there is: more dynamic lines would pass them.
    if (noact_tbl.dyn_used >= noact_tbl.dyn_count) return kNoActTooManyDynamic;
    area = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(area));
  }
  PmcBlock<4> block{};
  const int rc = call_pmc_rdpmcrng(area, data_type, address, address, kPmcBlockByteLength, &block);
  if (rc != 0) return rc;
  noact_tbl.state[i] = invert != 0 ? static_cast<std::uint8_t>(~block.data[0]) : block.data[0];
  if (dynamic) {
    NoActRow& row = noact_tbl.dyn_rows[noact_tbl.dyn_used++];
    row.area_type = area;
    row.address = address;
    row.data_type = static_cast<std::uint8_t>(data_type);
    row.invert = static_cast<std::uint8_t>(invert);
    std::uint8_t* image = nullptr;
    if (address < 0 || address > 0xFFFF || area < INT16_MIN || area > INT16_MAX ||
        pmc_image_ptr(static_cast<std::int16_t>(area), static_cast<std::uint16_t>(address),
                      &image) == 0) {
      image = nullptr;
    }
    row.image = image;
    noact_tbl.table->rows[i] = &row;
  }
  return 0;
}

// Frees the table; the redraw request word stays for the whole run.
void table_free() {
  if (noact_tbl.table != nullptr) {
    if (noact_tbl.table->rows != nullptr) f_free(noact_tbl.table->rows);
    if (noact_tbl.table->collect.items != nullptr) f_free(noact_tbl.table->collect.items);
    f_free(noact_tbl.table);
  }
  if (noact_tbl.dyn_rows != nullptr) f_free(noact_tbl.dyn_rows);
  if (noact_tbl.state != nullptr) f_free(noact_tbl.state);
  noact_tbl = {};
}

}  // namespace

void noact_table_reset() {
  table_free();
  free_and_clear(screen_redraw_req);
}

std::int32_t noacttbl_read() {
  table_free();
  if (memfile_open("NOACTTBL.INF", "r") == 0) return 0;
  std::int16_t slots = 0;
  std::int16_t dynamic = 0;
  read_header(&slots, &dynamic);
  allocate(slots, dynamic);
  std::int32_t result = 0;
  char line[kMemberLineSize];
  for (int i = 0; i < slots && result == 0; ++i) {
    if (memfile_gets(line, kMemberLineSize) == nullptr) break;
    result = read_slot(i, line);
  }
  if (memfile_close() != 0 && result == 0) result = kNoActCloseFailed;
  return result;
}

void clear_screen_redraw_request() {
  if (screen_redraw_req != nullptr) *screen_redraw_req = 0;
}

int screen_redraw_requested() { return screen_redraw_req != nullptr ? *screen_redraw_req : 0; }

int request_screen_redraw() {
  if (screen_redraw_req != nullptr) *screen_redraw_req = 1;
  return 1;
}
