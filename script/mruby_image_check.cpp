// mruby_image_check.cpp - bounded check of a compiled mruby image (RITE 0300)
// before mruby's loader reads it.
//
// mruby 3.1's loader trusts the counts and lengths inside the sections of an
// image whose declared size fits the buffer: a damaged image makes it read
// past the buffer (symbol names of the LVAR section, pool strings, symbols,
// line records). The check walks the image as the loader does, each read
// bounded by the section that holds it, and accepts only the layout our mrbc
// writes: one IREP section, then at most one DBG and one LVAR section, then
// END, each section ending exactly where its records end. The instructions of
// each irep record are then checked against the record (mruby_image_code.cpp).
#include "script/mruby_image_check.h"

#include <mruby.h>
#include <mruby/dump.h>
#include <mruby/irep.h>

#include <cstring>
#include <vector>

#include "script/mruby_image_check_internal.h"

namespace {

constexpr std::size_t kImgSectionHeaderSize = sizeof(rite_section_header);
// A catch handler: type (1), begin (4), end (4), target (4).
constexpr std::size_t kImgCatchHandlerSize = 13;
// The packed line table type of a DBG file record, and the longest number
// in it.
constexpr std::uint8_t kImgLinesPacked = 2;
constexpr int kImgPackedMaxBytes = 5;
// The catch handler types.
enum : std::uint8_t { kImgCatchRescue = 0, kImgCatchEnsure = 1 };

// A read position inside [p, end); a read past end clears ok and yields
// nothing, so that a walk may read on and test ok once.
struct ImgCursor {
  const std::uint8_t* p;
  const std::uint8_t* end;
  bool ok;
};

// The header fields of one irep record that the LVAR and DBG sections follow.
struct ImgIrep {
  std::uint16_t nlocals;
  std::uint16_t rlen;
  std::uint32_t ilen;
};

// Preorder walk of the irep records of an IREP section, the order in which
// mruby's loader and its LVAR and DBG readers visit them. The walk of the
// IREP section itself also checks each record's instructions.
struct ImgTree {
  ImgCursor c;
  std::uint16_t pending[kMrubyImageMaxDepth];   // children left, per open level
  std::uint16_t children[kMrubyImageMaxDepth];  // child count, per open level
  std::uint16_t nlocals[kMrubyImageMaxDepth];   // local count, per open level
  int depth;
  bool started;
  bool code;
  // While the tree checks code: the pool of the current record, and per
  // open level how its record's instructions use each child.
  ImgPoolKinds* pool;
  std::vector<std::uint8_t>* child_uses;
};

bool img_fail(ImgCursor& c) {
  c.ok = false;
  return false;
}

const std::uint8_t* img_take(ImgCursor& c, std::size_t n) {
  if (!c.ok || static_cast<std::size_t>(c.end - c.p) < n) {
    c.ok = false;
    return nullptr;
  }
  const std::uint8_t* at = c.p;
  c.p += n;
  return at;
}

std::uint8_t img_u8(ImgCursor& c) {
  const std::uint8_t* at = img_take(c, 1);
  return at != nullptr ? at[0] : 0;
}

std::uint16_t img_u16(ImgCursor& c) {
  const std::uint8_t* at = img_take(c, 2);
  return at != nullptr ? bin_to_uint16(at) : 0;
}

std::uint32_t img_u32(ImgCursor& c) {
  const std::uint8_t* at = img_take(c, 4);
  return at != nullptr ? bin_to_uint32(at) : 0;
}

// `n` bytes of text and the NUL that ends them.
void img_terminated(ImgCursor& c, std::size_t n) {
  const std::uint8_t* at = img_take(c, n + 1);
  if (at != nullptr && at[n] != 0) c.ok = false;
}

// The catch handler table after the bytecode: each range and target inside
// the bytecode.
void img_catch_handlers(ImgCursor& c, std::uint16_t clen, std::uint32_t ilen) {
  for (std::uint16_t i = 0; i < clen; ++i) {
    const std::uint8_t* handler = img_take(c, kImgCatchHandlerSize);
    if (handler == nullptr) return;
    const std::uint32_t begin = bin_to_uint32(handler + 1);
    const std::uint32_t end = bin_to_uint32(handler + 5);
    const std::uint32_t target = bin_to_uint32(handler + 9);
    if (handler[0] != kImgCatchRescue && handler[0] != kImgCatchEnsure) c.ok = false;
    if (begin > end || end > ilen || target > ilen) c.ok = false;
  }
}

// The pool: each entry of a type this mruby reads, with its whole value;
// `kinds` (when given) learns the entry count and which entries are strings.
void img_pool(ImgCursor& c, ImgPoolKinds* kinds) {
  const std::uint16_t plen = img_u16(c);
  if (kinds != nullptr) kinds->count = plen;
  for (std::uint16_t i = 0; i < plen && c.ok; ++i) {
    const std::uint8_t type = img_u8(c);
    if (kinds != nullptr) kinds->strings[i] = type == IREP_TT_STR;
    switch (type) {
      case IREP_TT_STR:
        img_terminated(c, img_u16(c));
        break;
      case IREP_TT_INT32:
        img_take(c, 4);
        break;
      case IREP_TT_FLOAT:
        img_take(c, 8);
        break;
      case IREP_TT_BIGINT:  // length, then sign, digits and terminator
        img_take(c, std::size_t{img_u8(c)} + 2);
        break;
      default:  // 64-bit integers need a 64-bit mrb_int
        c.ok = false;
    }
  }
}

// The symbols: each a terminated name. mruby's loader also takes a null
// symbol (symbol 0), which our mrbc never writes and the VM would look up
// as a method or constant name and print as NULL.
void img_symbols(ImgCursor& c) {
  const std::uint16_t slen = img_u16(c);
  for (std::uint16_t i = 0; i < slen && c.ok; ++i) {
    const std::uint16_t length = img_u16(c);
    if (length == MRB_DUMP_NULL_SYM_LEN) c.ok = false;
    img_terminated(c, length);
  }
}

// How the VM enters the record at the tree's position: the top-level record
// as the outermost frame; a child as its parent's instructions use it (a
// child they never use never runs).
ImgEntry img_entry(const ImgTree& t) {
  if (t.depth == 0) return ImgEntry::kTop;
  const int parent = t.depth - 1;
  const std::uint8_t uses = t.child_uses[parent][t.children[parent] - t.pending[parent] - 1u];
  if ((uses & kImgChildMethod) != 0) return ImgEntry::kMethod;
  return (uses & kImgChildBlock) != 0 ? ImgEntry::kBlock : ImgEntry::kClassBody;
}

// One irep record without its children at the tree's position; its size
// field must match it. When the tree checks code, so are its instructions.
bool img_irep_record(ImgTree& t, ImgIrep& irep) {
  ImgCursor& c = t.c;
  const std::uint8_t* start = c.p;
  const std::uint32_t size = img_u32(c);
  irep.nlocals = img_u16(c);
  const std::uint16_t nregs = img_u16(c);
  irep.rlen = img_u16(c);
  const std::uint16_t clen = img_u16(c);
  irep.ilen = img_u32(c);
  if (irep.nlocals > nregs || (irep.ilen == 0 && clen != 0)) return img_fail(c);
  const std::uint8_t* iseq = img_take(c, irep.ilen);
  const std::uint8_t* handlers = c.p;
  img_catch_handlers(c, clen, irep.ilen);
  img_pool(c, t.code ? t.pool : nullptr);
  const std::uint16_t slen = c.ok && c.end - c.p >= 2 ? bin_to_uint16(c.p) : 0;
  img_symbols(c);
  if (!c.ok || static_cast<std::size_t>(c.p - start) != size) return img_fail(c);
  if (!t.code) return true;
  const ImgCode code{iseq,      irep.ilen, handlers, clen,      irep.nlocals, nregs,
                     irep.rlen, slen,      t.pool,   t.nlocals, t.depth,      img_entry(t)};
  return img_code_check(code, t.child_uses[t.depth]) || img_fail(c);
}

ImgTree img_tree_open(const std::uint8_t* records, const std::uint8_t* end) {
  ImgTree t{};
  t.c = {records, end, true};
  return t;
}

// The next record in preorder; false at the end of the tree or on a fault
// (then t.c.ok is false).
bool img_tree_next(ImgTree& t, ImgIrep& irep) {
  if (t.started) {
    while (t.depth > 0 && t.pending[t.depth - 1] == 0) --t.depth;
    if (t.depth == 0) return false;
    --t.pending[t.depth - 1];
  }
  t.started = true;
  if (!img_irep_record(t, irep)) return false;
  if (t.depth == kMrubyImageMaxDepth) return img_fail(t.c);
  t.nlocals[t.depth] = irep.nlocals;
  t.children[t.depth] = irep.rlen;
  t.pending[t.depth++] = irep.rlen;
  return true;
}

// The IREP section body: its version, then the tree of records filling it.
bool img_irep_section(ImgCursor c) {
  const std::uint8_t* version = img_take(c, sizeof(rite_section_irep_header::rite_version));
  if (version == nullptr || std::memcmp(version, RITE_VM_VER, 4) != 0) return false;
  ImgTree t = img_tree_open(c.p, c.end);
  ImgPoolKinds pool{};
  std::vector<std::vector<std::uint8_t>> child_uses(kMrubyImageMaxDepth);
  t.code = true;
  t.pool = &pool;
  t.child_uses = child_uses.data();
  ImgIrep irep{};
  while (img_tree_next(t, irep)) {
  }
  return t.c.ok && t.c.p == t.c.end;
}

// The LVAR section body: the names, then per record of the tree the name
// index of each local but self, inside the names or the null mark.
bool img_lvar_section(ImgCursor c, ImgTree tree) {
  const std::uint32_t names = img_u32(c);
  for (std::uint32_t i = 0; i < names && c.ok; ++i) img_take(c, img_u16(c));
  ImgIrep irep{};
  while (c.ok && img_tree_next(tree, irep)) {
    if (irep.nlocals == 0) return false;
    for (std::uint16_t i = 1; i < irep.nlocals && c.ok; ++i) {
      const std::uint16_t index = img_u16(c);
      if (index != RITE_LV_NULL_MARK && index >= names) return false;
    }
  }
  return c.ok && tree.c.ok && c.p == c.end;
}

// A packed line table: pairs of (position step, line step) numbers of at
// most kImgPackedMaxBytes bytes each, 7 bits a byte, the high bit set on
// every byte but the last. mruby decodes the pairs up to the table's end
// without bounds, so the table must end on a pair.
void img_packed_lines(ImgCursor& c, std::size_t count) {
  const std::uint8_t* at = img_take(c, count);
  if (at == nullptr) return;
  const std::uint8_t* end = at + count;
  while (at < end) {
    for (int number = 0; number < 2; ++number) {
      int bytes = 0;
      do {
        if (at == end) {
          c.ok = false;
          return;
        }
        ++bytes;
      } while ((*at++ & 0x80) != 0 && bytes < kImgPackedMaxBytes);
    }
  }
}

// One DBG file record: its first bytecode position, its file name index and
// its line table.
std::uint32_t img_debug_file(ImgCursor& c, std::uint16_t names) {
  const std::uint32_t start = img_u32(c);
  if (img_u16(c) >= names) c.ok = false;
  const std::size_t count = img_u32(c);
  if (img_u8(c) != kImgLinesPacked) c.ok = false;
  img_packed_lines(c, count);
  return start;
}

// The DBG section body: the file names, then per record of the tree its file
// records, each irep's record size matching them. Only packed line tables
// are accepted, the form our mrbc writes.
bool img_debug_section(ImgCursor c, ImgTree tree) {
  const std::uint16_t names = img_u16(c);
  for (std::uint16_t i = 0; i < names && c.ok; ++i) img_take(c, img_u16(c));
  ImgIrep irep{};
  while (c.ok && img_tree_next(tree, irep)) {
    const std::uint8_t* start = c.p;
    const std::uint32_t size = img_u32(c);
    const std::uint16_t files = img_u16(c);
    // mruby finds the file of a position by a search that steps before the
    // first file unless the files start at 0 and ascend.
    if (irep.ilen > 0 && files == 0) return false;
    std::uint32_t previous = 0;
    for (std::uint16_t i = 0; i < files && c.ok; ++i) {
      const std::uint32_t file_start = img_debug_file(c, names);
      if ((i == 0 && file_start != 0) || file_start < previous) return false;
      previous = file_start;
    }
    if (c.ok && static_cast<std::size_t>(c.p - start) != size) return false;
  }
  return c.ok && tree.c.ok && c.p == c.end;
}

bool img_ident_is(const std::uint8_t* section, const char* ident) {
  return std::memcmp(section, ident, sizeof(rite_section_header::section_ident)) == 0;
}

}  // namespace

bool mruby_image_check(const std::uint8_t* image, std::size_t length) {
  if (image == nullptr || length < sizeof(rite_binary_header)) return false;
  const auto* header = reinterpret_cast<const rite_binary_header*>(image);
  if (std::memcmp(header->binary_ident, RITE_BINARY_IDENT, 4) != 0 ||
      std::memcmp(header->major_version, RITE_BINARY_MAJOR_VER, 2) != 0 ||
      std::memcmp(header->minor_version, RITE_BINARY_MINOR_VER, 2) != 0) {
    return false;
  }
  const std::size_t size = bin_to_uint32(header->binary_size);
  if (size < sizeof(rite_binary_header) || size > length) return false;

  ImgCursor sections{image + sizeof(rite_binary_header), image + size, true};
  const std::uint8_t* records = nullptr;  // the IREP section's records
  const std::uint8_t* records_end = nullptr;
  bool lvar = false;
  bool debug = false;
  for (;;) {
    const std::uint8_t* section = img_take(sections, kImgSectionHeaderSize);
    if (section == nullptr) return false;
    const std::uint32_t section_size = bin_to_uint32(section + 4);
    if (section_size < kImgSectionHeaderSize ||
        img_take(sections, section_size - kImgSectionHeaderSize) == nullptr) {
      return false;
    }
    const ImgCursor body{section + kImgSectionHeaderSize, section + section_size, true};
    if (img_ident_is(section, RITE_BINARY_EOF)) return sections.p == sections.end;
    if (img_ident_is(section, RITE_SECTION_IREP_IDENT)) {
      if (records != nullptr || !img_irep_section(body)) return false;
      records = body.p + sizeof(rite_section_irep_header::rite_version);
      records_end = body.end;
    } else if (img_ident_is(section, RITE_SECTION_LV_IDENT)) {
      if (records == nullptr || lvar) return false;
      lvar = true;
      if (!img_lvar_section(body, img_tree_open(records, records_end))) return false;
    } else if (img_ident_is(section, RITE_SECTION_DEBUG_IDENT)) {
      if (records == nullptr || debug) return false;
      debug = true;
      if (!img_debug_section(body, img_tree_open(records, records_end))) return false;
    } else {
      return false;
    }
  }
}
