// data_input.cpp - data input through the input pads: the description of a
// touched data-input switch, the present value read through the field's
// reader, the pad runs and the write of the new value through its writer.
#include <cmath>
#include <cstring>

#include "base/alloc.h"
#include "base/call_layer.h"
#include "base/colors.h"
#include "base/data_field_record.h"
#include "base/env_settings.h"
#include "base/graphics.h"
#include "base/keyin_records.h"
#include "base/mlt_lang.h"
#include "base/numbers.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/sram.h"
#include "base/startup_config.h"
#include "base/text_conv.h"
#include "base/text_output.h"
#include "base/tsw_records.h"
#include "datafunc/call_text.h"
#include "executor/fatal_internal.h"
#include "executor/input_pad_internal.h"
#include "executor/keyin_internal.h"
#include "executor/loop_flags_internal.h"
#include "executor/message_box_internal.h"
#include "executor/screen_events_internal.h"
#include "executor/screen_tables_internal.h"
#include "executor/touch_switches_internal.h"
#include "loaders/crt_reader.h"
#include "tovi.h"

namespace {

// The two unsigned type codes decide which mask the reader result gets; the macro code decides
// whether a decimal count goes with the value.
constexpr std::uint8_t kTypeByteUnsigned = 10;
constexpr std::uint8_t kTypeWordUnsigned = 2;
constexpr std::uint8_t kTypeMacro = 7;
// Largest value accepted when a pair is turned into whole units, so the later cast to 32 bits
// cannot overflow.
constexpr std::int32_t kValueMax = 2147483647;
constexpr std::uint8_t kEchoBit = 0x20;
constexpr std::uint8_t kPadModeEcho = 2;

// A text copy the call may change: null when memory ran out.
char* text_copy(const char* text) {
  // The extra byte takes the terminating zero. The caller owns the copy and releases it with
  // f_free.
  const std::size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(checked_malloc(n));
  if (copy != nullptr) std::memcpy(copy, text, n);
  return copy;
}

// The present value of a described field.
struct Present {
  std::int32_t value = 0;
  double real = 0;
  std::int16_t decimals = -1;  // the reader's decimal count
  bool scaled = false;
  // Set for a vacant pair; it lets an entered 0 be written although it equals the present 0.
  bool empty = false;
  // The present value could not be settled, so the entry is written even when it looks unchanged.
  bool forced = false;
  bool unknown = false;  // flags bit 0
};

// Reads the present value through a copy of the reader text: false when
// memory ran out.
bool present_read(const PadDesc& d, bool integer_failure_unknown, Present* p) {
  char* text = text_copy(d.reader);
  if (text == nullptr) return false;
  int rc = 0;
  bool integer = true;
  // Real types try the real reader first. Only kCallTextOtherFunction falls through to the integer
  // read below; another nonzero result marks the value unknown for either pad size.
  if (pad_real_type(d.data_type)) {
    call_text_read_real(text, &p->real, &rc);
    if (rc != kCallTextOtherFunction) {
      integer = false;
      if (rc != 0) {
        p->unknown = true;
        p->forced = true;
      } else {
        p->scaled = true;
      }
    }
  }
  if (integer) {
    std::int16_t dec = d.decimals;
    // A script reader of a non-macro type starts with a count of 0, whatever the field's own count
    // is.
    if (script_call(d.reader_row) && d.data_type != kTypeMacro) dec = 0;
    field_read_call(text, &p->value, &dec, &rc);
    p->decimals = dec;
    if (rc != 0) {
      p->forced = true;
      // The caller chooses whether a failed integer read shows as unknown: the big pad asks for
      // it, the small one does not.
      p->unknown = integer_failure_unknown;
    } else {
      // Masking removes a sign extension: -1 becomes 255 for the byte type and 65535 for the word
      // type.
      if (d.data_type == kTypeByteUnsigned) p->value &= 0xFF;
      if (d.data_type == kTypeWordUnsigned) p->value &= 0xFFFF;
      p->real = p->value;
      if (scaled_reader(d.reader_row, d.data_type)) {
        p->scaled = true;
        Decimal pair;
        // Vacancy is tested before the conversion, so a vacant pair counts as 0 and not as a
        // failure.
        if (macro_pair_is_vacant(p->value, dec)) {
          p->empty = true;
          p->real = 0;
        } else if (!decimal_from_pair(p->value, dec, &pair)) {
          p->forced = true;
          p->unknown = integer_failure_unknown;
        } else {
          p->real = decimal_to_double(pair);
          // The pair is cut to the field's decimals, with -1 taken as none. A pair worth 12.34 in
          // a field with 1 decimal gives value 123, while real keeps 12.34 for the later rescale
          // check.
          const int e = d.decimals == -1 ? 0 : d.decimals;
          std::int64_t g = 0;
          if (e > kDecimalsKept ||
              !decimal_units_at(pair, e, DecimalRounding::kCut, kValueMax, &g)) {
            p->forced = true;
            p->unknown = integer_failure_unknown;
          } else {
            p->value = static_cast<std::int32_t>(g);
          }
        }
      }
    }
  }
  f_free(text);
  return true;
}

// The title: the first line of the label's multi-language text, else the
// label (*plain set).
const char* pad_title(const PadDesc& d, MltTextLine* lines, bool* plain) {
  *plain = true;
  // A label_text of -1 means there is no multi-language text. The caller supplies lines and must
  // keep it while the title is in use.
  if (d.label_text != -1 && get_mlt_lang_flag() != 0) {
    mlt_text_lookup(d.label_text, mlt_text_index(d.label_text), lines);
    *plain = false;
    return lines[0].text != nullptr ? lines[0].text : "";
  }
  return d.label != nullptr ? d.label : "";
}

enum class PadSize { kSmall, kBig };

// Runs the data input with one of the pads.
std::int16_t field_value_input(const PadDesc& d, PadSize size) {
  if (screen_ready_check(d.reader_row) == 1) return -1;
  const bool big = size == PadSize::kBig;
  const bool always_write = Qvprmcntl[kQvprmAlwaysWrite] != 0;
  std::uint8_t flags = d.mode;
  Present p;
  // The small pad skips the read when always_write is set; p then keeps its defaults and the pad
  // starts from 0. The big pad reads in either case.
  if (big || !always_write) {
    if (!present_read(d, big, &p)) return -1;
  }
  if (p.unknown) flags |= kPadUnknown;
  if (p.empty && (Qvprmcntl[kQvprmStartupTrace] & kQvprmBlankUnsetValue) != 0) flags |= kPadVacant;
  MltTextLine lines[kMltTextLinesMax];
  bool plain = true;
  PadField f{};
  f.title = pad_title(d, lines, &plain);
  if (big && plain) flags |= kPadPlainTitle;
  f.lower = d.lower;
  f.upper = d.upper;
  f.data_type = d.data_type;
  f.interlock = d.interlock;
  f.interlock_bit = d.interlock_bit;
  f.format = d.format;
  f.flags = flags;
  // With the digit-first setting at 1, edited starts at 0, and if it is still 0 after the run
  // nothing is written.
  f.edited = Qvprmcntl[kQvprmDigitFirst] == 1 ? 0 : 1;
  std::int16_t decimals = d.decimals;
  std::int16_t px = 0;
  std::int16_t py = 0;
  const bool real = pad_real_type(d.data_type);
  if (real) {
    // Present and entered value start out equal, so a difference after the run means the entry
    // changed.
    f.present_real = p.real;
    f.value_real = p.real;
    f.decimals = d.decimals;
    pad_place(d.x, d.y, d.width, d.height, &px, &py);
  } else {
    f.present = p.value;
    f.value = p.value;
    // A macro field without a fixed count takes the count its reader returned.
    f.decimals = d.decimals == -1 && d.data_type == kTypeMacro ? p.decimals : d.decimals;
    pad_place_small(d.x, d.y, d.width, d.height, &px, &py);
  }
  std::int16_t r = 0;
  if (big) {
    const bool large = intenv_opt.opt2 == 1;
    // The big pad is centred on the screen from its size and ignores px and py; on a screen 640
    // wide the 315 layout starts at x = 162.
    r = pad_big_run((ScreenWidth - (large ? 315 : 275)) / 2,
                    (ScreenHeight - (large ? 346 : 337)) / 2, &f, &decimals);
  } else {
    r = pad_small_run(px, py, &f, &decimals);
  }
  if (f.edited == 0) {
    input_popup_ended = 1;
    return r;
  }
  int rc = 0;
  // Only a pad result of 0 leads to a write; other results are returned as they are.
  if (r == 0) {
    char* writer = text_copy(d.writer);
    if (writer == nullptr) return -1;
    const bool forced = p.forced || forced_writer(d.writer_row);
    const bool changed = real ? f.value_real != f.present_real : f.value != f.present;
    // Finds digits lost by the cut: value 123 with 1 decimal gives 12.3, which differs from a real
    // of 12.34, so even an unchanged entry is written.
    const double taken = d.decimals == -1 ? f.value : f.value / std::pow(10.0, d.decimals);
    const bool rescaled = p.scaled && !real && taken != p.real;
    if (changed || (f.value == 0 && p.empty) || rescaled || forced ||
        Qvprmcntl[kQvprmAlwaysWrite] == 1) {
      if (real) {
        // The real editor fills only the real value: every writer gets it,
        // as a real, a pair or an integer as the writer takes it.
        call_text_write_real(writer, f.value_real, &rc);
        // The writer is not a real one, so the entry goes through the integer or pair write. The
        // pad's exact decimal is preferred; one is derived from the double only when it is absent.
        if (rc == kCallTextOtherFunction) {
          rc = 0;
          std::int32_t v = 0;
          std::int16_t dec = 0;
          KeyedValue entry{f.value_real, f.value_exact, f.value_has_exact};
          if (!entry.has_exact) entry.has_exact = decimal_from_double(f.value_real, &entry.exact);
          if (real_as_integer(d.writer_row, entry, d.decimals, &v, &dec)) {
            field_write_row(d.writer_row, writer, v, dec, &rc);
          } else {
            // The entry does not convert for this writer: nothing is written and the caller gets
            // -1.
            rc = -1;
          }
        }
      } else if (script_call(d.writer_row) && d.data_type != kTypeMacro) {
        // Script writers of non-macro types get the plain value with count 0, matching the count
        // given to script readers.
        field_write_row(d.writer_row, writer, f.value, 0, &rc);
      } else {
        // A count of -1 is the empty value: the entry is written unscaled.
        const std::int16_t dec =
            decimals == -1 && d.data_type != kTypeMacro ? std::int16_t{0} : decimals;
        field_write_row(d.writer_row, writer, f.value, dec, &rc);
      }
      // Runs only after a successful write, not when an unchanged entry skipped it.
      if (rc == 0) focus_word_done();
    }
    f_free(writer);
    input_popup_ended = 1;
  }
  // With this setting bit the popup counts as ended even when the pad result was nonzero.
  if ((Qvprmcntl[kQvprmStartupTrace] & kQvprmPopupEndAlways) != 0) input_popup_ended = 1;
  return static_cast<std::int16_t>(r == 0 ? rc : r);
}

}  // namespace

std::int16_t input_field_value(const PadDesc* d) { return field_value_input(*d, PadSize::kSmall); }

std::int16_t input_field_value_big(const PadDesc* d) {
  return field_value_input(*d, PadSize::kBig);
}

// Describes switch number index of the screen op_scrn for the pads. Returns 0, or -1 with *d
// untouched when a table is absent or an index is out of range. The texts in *d are borrowed from
// the switch and its field, so they must outlive its use.
int tsw_pad_info(int index, PadDesc* d) {
  if (keyin_link == nullptr || ScreenList == nullptr || key_limit == nullptr) return -1;
  if (op_scrn < 0 || op_scrn >= Max_Op_Sc) return -1;
  const ScreenListRow& list = ScreenList[op_scrn];
  const FieldPartRec* limits = key_limit[op_scrn];
  if (list.field_ctx == nullptr || list.field_ctx->fields == nullptr || limits == nullptr ||
      list.field_records == nullptr || list.field_params == nullptr) {
    return -1;
  }
  if (index < 0 || index >= tsw_cur_switch_count()) return -1;
  const TouchSwitch& sw = tsw_cur_switches()[index];
  // The switch's watch value leads to its field number, which then indexes both the field table
  // and the limits.
  const std::int16_t f = key_part_field(sw.watch);
  if (f < 0 || f >= list.field_count) return -1;
  const DataField& field = list.field_ctx->fields[f];
  *d = PadDesc{};
  d->label = sw.interlock_name;
  d->decimals = field.decimals;
  d->reader = sw.block1.text;
  d->writer = sw.block2.text;
  d->reader_row = sw.block1.row;
  d->writer_row = sw.block2.row;
  d->lower = limits[f].lower;
  d->upper = limits[f].upper;
  d->pad_kind = field.extra;
  d->data_type = field.data_type;
  d->format = field.option;
  // This mode becomes the starting flags of the pad in field_value_input.
  d->mode = (field.attr & kEchoBit) != 0 ? kPadModeEcho : 0;
  d->x = sw.x1;
  d->y = sw.y1;
  // Both corners belong to the switch, hence the 1: x1 = 10 and x2 = 49 give a width of 40.
  d->width = static_cast<std::int16_t>(sw.x2 - sw.x1 + 1);
  d->height = static_cast<std::int16_t>(sw.y2 - sw.y1 + 1);
  d->interlock = sw.second_name;
  d->interlock_bit = sw.second_bit;
  // Despite its name, this switch member supplies the text number that pad_title looks up; -1
  // makes it use the label.
  d->label_text = sw.interlock_bit;
  return 0;
}
