// pmc_image.cpp - the PMC area table, the DIO image and the writes through
// it.
#include "datafunc/pmc_image.h"

#include <cstring>

#include "base/alloc.h"
#include "base/byte_order.h"
#include "base/call_layer.h"
#include "base/console.h"
#include "base/data_notes.h"
#include "base/helpers.h"
#include "base/line_scan.h"
#include "base/memfile.h"
#include "base/signals.h"
#include "tovi.h"

namespace {

constexpr char kPmcInfoMember[] = "pmcinfo.txt";
constexpr int kPmcInfoLineSize = 24;
// The letter of a line that cannot be read: no area has it.
constexpr char kNoLetter = '!';
// A range is at most this long (its length is a 16-bit field).
constexpr std::uint32_t kRangeMax = 0xFFFF;


// ---- the area list ----

// One line "%c %hu %hu" of "pmcinfo.txt": false when a field is missing or
// an address does not fit 16 bits unsigned (then the host is told: such a
// line is never read as another range).
bool parse_pmcinfo_line(const char* line, int line_no, PmcInfoRow* out) {
  if (line[0] == '\0') return false;
  out->letter = line[0];
  LineScan scan(line + 1);
  if (scan.number_narrowed(&out->first) && scan.number_narrowed(&out->last)) return true;
  if (scan.refused()) {
    data_note("%s line %d: an address does not fit 0 to 65535; the line is skipped", kPmcInfoMember, line_no);
  }
  return false;
}

// The platform row of the line's letter that holds its first address, or
// null.
const PmcInfoRow* holding_row(const PmcInfoList& list, const PmcInfoRow& line) {
  for (int i = 0; i < list.count; ++i) {
    const PmcInfoRow& r = list.rows[i];
    if (r.letter == line.letter && r.first <= line.first && line.first <= r.last) return &r;
  }
  return nullptr;
}

// Keeps the parts of the platform's ranges that the member's lines name, in
// the order of the lines. A line whose last address lies below its first is
// dropped.
void filter_by_pmcinfo(PmcInfoList* list) {
  PmcInfoList kept{};
  char line[kPmcInfoLineSize];
  int line_no = 0;
  while (memfile_gets(line, kPmcInfoLineSize) != nullptr && kept.count < kPmcInfoRowsMax) {
    ++line_no;
    PmcInfoRow want{kNoLetter, 0, 0, 0};
    if (!parse_pmcinfo_line(line, line_no, &want)) continue;
    if (want.last < want.first) {
      data_note("%s line %d: the last address lies below the first; the line is skipped", kPmcInfoMember,
                line_no);
      continue;
    }
    const PmcInfoRow* row = holding_row(*list, want);
    // A range the PMC does not have, or has only in part, is named for the
    // host: the screen data asks for PMC bytes that are not mirrored.
    if (row == nullptr) {
      data_note("%s line %d: no PMC area %c holds address %u; the line is skipped", kPmcInfoMember, line_no,
                want.letter, static_cast<unsigned>(want.first));
      continue;
    }
    if (want.last > row->last) {
      data_note("%s line %d: the PMC area %c ends at %u; the range is mirrored up to there", kPmcInfoMember,
                line_no, want.letter, static_cast<unsigned>(row->last));
    }
    PmcInfoRow& out = kept.rows[kept.count++];
    out.letter = want.letter;
    out.attr = row->attr;
    out.first = want.first;
    out.last = want.last < row->last ? want.last : row->last;
  }
  *list = kept;
}

// Allocates a cleared block of size bytes, or stops the runtime with text.
std::uint8_t* allocate_or_stop(std::int32_t size, const char* text) {
  auto* p = static_cast<std::uint8_t*>(heap_calloc(static_cast<std::size_t>(size), 1));
  if (p == nullptr) {
    err_print(text);
    fatal_error_screen();
  }
  return p;
}

// ---- lookups ----

// The row holding the image byte p, or null.
const PmcAreaRow* row_of(const std::uint8_t* p) {
  if (!pmc_image_holds(p)) return nullptr;
  const std::int32_t o = static_cast<std::int32_t>(p - pmc_image.dio);
  for (int i = 0; i < pmc_image.count; ++i) {
    const PmcAreaRow& r = pmc_image.rows[i];
    if (r.offset <= o && o < r.offset + r.length) return &r;
  }
  return nullptr;
}

// Bytes of the row from p to its end (0 outside every row).
std::int32_t bytes_left(const std::uint8_t* p) {
  const PmcAreaRow* r = row_of(p);
  return r != nullptr ? r->offset + r->length - static_cast<std::int32_t>(p - pmc_image.dio) : 0;
}

// ---- writes ----

// New value of a byte after a bit operation; false for an unknown operation.
bool apply_bit(std::uint8_t byte, std::uint8_t mask, int op, std::uint8_t* out) {
  switch (op) {
    case kVarBitReset:
      *out = static_cast<std::uint8_t>(byte & ~mask);
      return true;
    case kVarBitSet:
      *out = static_cast<std::uint8_t>(byte | mask);
      return true;
    case kVarBitInvert:
      *out = static_cast<std::uint8_t>(byte ^ mask);
      return true;
    default:
      return false;
  }
}

int write_pmc_byte(int type, int address, std::uint8_t value) {
  PmcBlock<1> block{};
  block.head = {static_cast<std::int16_t>(type), static_cast<std::int16_t>(kPmcDataByte),
                static_cast<std::uint16_t>(address), static_cast<std::uint16_t>(address)};
  block.data[0] = value;
  return call_pmc_wrpmcrng(kPmcBlockByteLength, &block);
}

int read_pmc_byte(int type, int address, std::uint8_t* value) {
  PmcBlock<1> block{};
  const int rc =
      call_pmc_rdpmcrng(type, kPmcDataByte, address, address, kPmcBlockByteLength, &block);
  if (rc == 0) *value = block.data[0];
  return rc;
}

// A bit of a byte variable of the runtime: 0 (also when unchanged), -1 for an
// unknown operation or a location without a byte.
int memory_write_bit(const SignalLocation* location, int bit, int op) {
  if (location->mem == nullptr || location->mem_size < 1) return -1;
  std::uint8_t next = 0;
  if (!apply_bit(*location->mem, static_cast<std::uint8_t>(1u << bit), op, &next)) return -1;
  *location->mem = next;
  return 0;
}

// A bit of the PMC byte of a PmcAddr, written back only when it changed.
int pmc_addr_write_bit(PmcAddr a, int bit, int op) {
  std::uint8_t byte = 0;
  if (read_pmc_byte(pmc_addr_type(a), pmc_addr_byte(a), &byte) != 0) return -1;
  std::uint8_t next = 0;
  if (!apply_bit(byte, static_cast<std::uint8_t>(1u << bit), op, &next)) return -1;
  if (next == byte) return 0;
  return write_pmc_byte(pmc_addr_type(a), pmc_addr_byte(a), next) == 0 ? 0 : -1;
}

}  // namespace

// ---- the area list and the table -----------------------------------------------------

int read_pmcinfo(std::int16_t address_type, PmcInfoList* list) {
  *list = PmcInfoList{};
  const int rc = f_pmc_rdpmcinfo(address_type, list);
  if (rc != 0) return rc;
  if (list->count < 0) list->count = 0;
  if (list->count > kPmcInfoRowsMax) list->count = kPmcInfoRowsMax;
  if (memfile_open(kPmcInfoMember, "r") == 0) return 0;
  filter_by_pmcinfo(list);
  memfile_close();
  return 0;
}

void CreatPMCAreaTable() {
  pmc_image_reset();
  PmcInfoList list{};
  read_pmcinfo(-1, &list);
  if (list.count <= 0) return;
  pmc_image.rows = static_cast<PmcAreaRow*>(
      checked_calloc(static_cast<std::size_t>(list.count), sizeof(PmcAreaRow)));
  std::int32_t total = 0;
  for (int i = 0; i < list.count; ++i) {
    const PmcInfoRow& in = list.rows[i];
    if (in.last < in.first) continue;
    char letter = in.letter;
    char_to_upper(&letter);
    std::uint32_t length = static_cast<std::uint32_t>(in.last - in.first) + 1;
    if (length > kRangeMax) length = kRangeMax;
    PmcAreaRow& row = pmc_image.rows[pmc_image.count++];
    row.area = static_cast<std::int16_t>(pmc_letter_to_type(static_cast<unsigned char>(letter)));
    row.attr = (in.attr & kPmcInfoNoImageWrite) != 0 ? 1 : 0;
    row.first = in.first;
    row.length = static_cast<std::uint16_t>(length);
    row.offset = total;
    total += static_cast<std::int32_t>(length);
  }
  pmc_image.size = total;
}

void CreatPMC_DIOArea() {
  if (pmc_image.size == 0) return;
  if (pmc_image.dio != nullptr) f_free(pmc_image.dio);
  pmc_image.dio = allocate_or_stop(pmc_image.size, "The DIO area for PMC was not allocated.\n");
}

void CreatPMC_WorkArea() {
  if (pmc_image.size == 0) return;
  if (pmc_image.work != nullptr) f_free(pmc_image.work);
  pmc_image.work = allocate_or_stop(pmc_image.size + kPmcBlockHeaderSize,
                               "The work area for PMC was not allocated.\n");
}

PmcAreaRow* get_pmc_area_table() { return pmc_image.rows; }
std::int16_t get_pmc_area_count() { return pmc_image.count; }

// ---- lookups -------------------------------------------------------------------------

bool pmc_image_holds(const std::uint8_t* p) {
  if (pmc_image.dio == nullptr || p == nullptr) return false;
  // Compared as addresses: p may point anywhere.
  const auto a = reinterpret_cast<std::uintptr_t>(p);
  const auto start = reinterpret_cast<std::uintptr_t>(pmc_image.dio);
  return a >= start && a - start < static_cast<std::uintptr_t>(pmc_image.size);
}

int image_ptr_to_pmc_addr(const std::uint8_t* p, std::int16_t* area, std::uint16_t* address) {
  const PmcAreaRow* r = row_of(p);
  if (r == nullptr) return -1;
  *area = r->area;
  *address = static_cast<std::uint16_t>(r->first + (p - pmc_image.dio) - r->offset);
  return 0;
}

int pmc_image_area_flag(const std::uint8_t* p) {
  const PmcAreaRow* r = row_of(p);
  return r != nullptr ? r->attr : 1;
}

// ---- writes --------------------------------------------------------------------------

int pmc_image_write_word(std::uint8_t* p, std::int16_t value) {
  if (pmc_image_area_flag(p) == 1 || bytes_left(p) < 2) return -1;
  std::int16_t area = 0;
  std::uint16_t address = 0;
  if (image_ptr_to_pmc_addr(p, &area, &address) != 0) return -1;
  le_put_u16(p, static_cast<std::uint16_t>(value));
  PmcBlock<2> block{};
  block.head = {area, static_cast<std::int16_t>(kPmcDataByte), address,
                static_cast<std::uint16_t>(address + 1)};
  std::memcpy(block.data, p, 2);
  return call_pmc_wrpmcrng(kPmcBlockWordLength, &block) == 0 ? 0 : -1;
}

int pmc_image_write_bit(std::uint8_t* p, int bit, int op) {
  if (bit < 0 || bit > 7 || pmc_image_area_flag(p) == 1) return -1;
  std::int16_t area = 0;
  std::uint16_t address = 0;
  if (image_ptr_to_pmc_addr(p, &area, &address) != 0) return -1;
  if (read_pmc_byte(area, address, p) != 0) return -1;
  std::uint8_t next = 0;
  if (!apply_bit(*p, static_cast<std::uint8_t>(1u << bit), op, &next)) return -1;
  if (next == *p) return 1;
  *p = next;
  return write_pmc_byte(area, address, next) == 0 ? 0 : -1;
}

int write_var_bit(std::uint8_t kind, int bit, int op, const SignalLocation* location) {
  if (bit < 0 || bit > 7 || location == nullptr) return -1;
  if ((kind & kSignalInvert) != 0) {
    if (op == kVarBitInvert) return -1;
    if (op == kVarBitReset) {
      op = kVarBitSet;
    } else if (op == kVarBitSet) {
      op = kVarBitReset;
    }
  }
  switch (signal_kind(kind)) {
    case kSignalMemory:
      if (location->tag != SignalLocation::Tag::kMemory) return -1;
      if (pmc_image_holds(location->mem)) {
        return pmc_image_write_bit(location->mem, bit, op) == 0 ? 0 : -1;
      }
      return memory_write_bit(location, bit, op);
    case kSignalPmc:
      if (location->tag != SignalLocation::Tag::kPmc) return -1;
      return pmc_addr_write_bit(location->pmc, bit, op);
    default:
      return -1;
  }
}

int write_var_word(std::uint8_t kind, std::int16_t value, const SignalLocation* location) {
  if (location == nullptr) return -1;
  switch (signal_kind(kind)) {
    case kSignalMemory: {
      if (location->tag != SignalLocation::Tag::kMemory) return -1;
      if (pmc_image_holds(location->mem)) {
        return pmc_image_write_word(location->mem, value) == 0 ? 0 : -1;
      }
      if (location->mem == nullptr || location->mem_size < sizeof value) return -1;
      std::memcpy(location->mem, &value, sizeof value);
      return 0;
    }
    case kSignalPmc: {
      if (location->tag != SignalLocation::Tag::kPmc) return -1;
      const PmcAddr a = location->pmc;
      PmcBlock<2> block{};
      block.head = {static_cast<std::int16_t>(pmc_addr_type(a)),
                    static_cast<std::int16_t>(kPmcDataWord),
                    static_cast<std::uint16_t>(pmc_addr_byte(a)),
                    static_cast<std::uint16_t>(pmc_addr_byte(a) + 1)};
      std::memcpy(block.data, &value, sizeof value);
      return call_pmc_wrpmcrng(kPmcBlockWordLength, &block) == 0 ? 0 : -1;
    }
    default:
      return -1;
  }
}
