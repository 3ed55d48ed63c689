// The records of the live parts of a ".crt" member: each record kind read
// into its rows (compared as dumps), the shared steps of the data fields,
// the call-text parser, and a table of records that do not fit their rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "base/graphics.h"
#include "base/screen_index.h"
#include "base/sram.h"
#include "base/text_conv.h"
#include "datafunc/datafunc_fixture.h"
#include "datafunc/field_calls_internal.h"
#include "loaders/crt_charts_internal.h"
#include "loaders/crt_fields_internal.h"
#include "loaders/crt_messages_internal.h"
#include "parts/message_log.h"
#include "support/crt_dump.h"
#include "support/crt_record_rows.h"

namespace {

// The rows of one record of every kind, zeroed for each case.
struct Rows : CrtRecordRows {
  // Gives the dump of rec together with part, the pair that a read through field_rows() fills. The
  // expected strings leave out values that are still 0, such as "at" for a field at 0,0, so an
  // unexpected non-zero value shows up as a difference.
  std::string field_dump() { return crt_dump::field(rec, part); }
};

// Continuation lines handed to the FL parser.
std::deque<std::string> next_lines;
// Stands in for the member's line source: 0 with the next queued line, or -1 once the queue is
// empty. A line is taken off as it is handed out, so what stays in next_lines afterwards shows how
// far the parser read. A line longer than the buffer is cut and still terminated.
int read_next_line(char* buffer, std::size_t size) {
  if (next_lines.empty()) return -1;
  std::snprintf(buffer, size, "%s", next_lines.front().c_str());
  next_lines.pop_front();
  return 0;
}

// Gives each case zeroed rows, a PMC image, the screen and version settings and cleared log
// tables. The record readers write into the rows and into global tables, so both have to start
// empty for the exact dumps to hold.
class CrtRecordsTest : public DataFuncTest {
 protected:
  // The order matters: the base fixture comes first, then the container with its area list, and
  // only then the image that mirrors the listed area.
  void SetUp() override {
    DataFuncTest::SetUp();
    // The image mirrors R0-99, which the enable signals name.
    install_container(ContainerBuilder().member("PMCINFO.TXT", "R 0 99\n").bytes());
    // R0-99 has to be in the image before a record names an enable signal such as PC_BR[5]; the
    // tests expect those to resolve.
    build_image();
    rows_ = new Rows();
    // The rows are cleared as raw bytes, the same way the tests clear them between two records.
    // The cast to void* tells the compiler that overwriting a class object bytewise is intended.
    std::memset(static_cast<void*>(rows_), 0, sizeof *rows_);
    // The FH tests depend on this value: a given column may be 80 wide, and 81 is refused.
    ScreenCol = 80;
    // A linked FH record stores this screen number in its ALTable row, where it is compared with
    // 3.
    op_scrn = 3;
    // From version 2.8 an FT record yields a part number and an enable signal. The test of older
    // data lowers the minor number to 7, so the version is set again for each case.
    QVOutside_MajorVer = 2;
    QVOutside_MinorVer = 8;
    // A linked FH record leaves the address of its history row in this table, and the rows live
    // only as long as one case. Clearing it here keeps an earlier case's link out of the next one.
    std::memset(ALTable, 0, sizeof ALTable);
    std::memset(LogBlockMg, 0, sizeof LogBlockMg);
    next_lines.clear();
  }
  // Undoes SetUp in reverse: the rows go first and the base fixture's own teardown runs last,
  // since the container calls in between still use it.
  void TearDown() override {
    delete rows_;
    // No PMC image stays for the tests that follow.
    install_container(ContainerBuilder().member("PMCINFO.TXT", "").bytes());
    // The area table is built again once the member without areas is installed, so that R0-99 is
    // no longer listed.
    CreatPMCAreaTable();
    DataFuncTest::TearDown();
  }

  // The rows of the running case; the reference is valid from SetUp to TearDown.
  Rows& r() { return *rows_; }

  // Text kinds for negative kind numbers: -1 takes entry 0, which is 1, and -2 takes entry 1,
  // which is 3.
  static constexpr std::uint8_t kKinds[] = {1, 3};
  // The count bounds the lookup, so it has to match the length of kKinds.
  MsgKindTable kinds_{kKinds, 2};
  // Owned by the fixture: created in SetUp and deleted in TearDown.
  Rows* rows_ = nullptr;
};

// ---- shared steps ---------------------------------------------------------------------

TEST_F(CrtRecordsTest, NegativeKindsTakeTheirTableEntryAndOthersGiveKind0) {
  // A kind that is not negative is returned as it is and needs no table.
  EXPECT_EQ(msg_char_kind(2, &kinds_), 2);
  EXPECT_EQ(msg_char_kind(-1, &kinds_), 1);
  EXPECT_EQ(msg_char_kind(-2, &kinds_), 3);
  EXPECT_EQ(msg_char_kind(-3, &kinds_), 0);  // past the table
  EXPECT_EQ(msg_char_kind(-1, nullptr), 0);
  // The lowest 16-bit value has no positive counterpart in 16 bits, so its index must neither wrap
  // nor reach outside the table.
  EXPECT_EQ(msg_char_kind(-32768, &kinds_), 0);
}

TEST_F(CrtRecordsTest, LayoutPlacesTheTextInItsBox) {
  struct Case {
    // In order: centring flag, limit flag, maximum columns, vertical mode, x and y offset, width
    // and height in dots.
    FieldBox box;
    int kind;
    // The expected x and y in dots, then columns and rows in cells.
    FieldPlace want;
  };
  const Case cases[] = {
      // Offsets from the corner: (84 - 4) / 8 columns at x + 4.
      {{0, 0, 0, 0, 4, 2, 84, 34}, 0, {104, 52, 10, 2}},
      // The limit flag cuts the columns to the maximum.
      {{0, 1, 6, 0, 4, 0, 84, 16}, 0, {104, 50, 6, 1}},
      // A maximum above the columns leaves them.
      {{0, 1, 12, 0, 4, 0, 84, 16}, 0, {104, 50, 10, 1}},
      // Centred: 10 columns of 8 in 84 dots, one row centred by a cell.
      {{1, 0, 0, 0, 0, 0, 84, 40}, 0, {102, 62, 10, 2}},
      // Centred as a block of rows (vertical mode 8).
      {{1, 0, 0, 8, 0, 0, 84, 40}, 0, {102, 54, 10, 2}},
      // Full-width cells of 16 dots.
      {{1, 1, 3, 0, 0, 0, 84, 16}, 1, {118, 50, 3, 1}},
      // A box narrower than its offset has no columns.
      {{0, 0, 0, 0, 20, 0, 10, 16}, 0, {120, 50, 0, 1}},
  };
  // All boxes hang on the corner 100,50 and rows are 16 dots high. In the first case (34 - 2) / 16
  // gives 2 rows. Centred, 10 columns fill 80 of 84 dots, so x is 100 + 4 / 2 = 102; one row gives
  // y = 50 + (40 - 16) / 2 = 62, while the block of two rows gives 50 + (40 - 32) / 2 = 54. Three
  // full-width cells take 48 dots, so x is 100 + 36 / 2 = 118.
  for (const Case& c : cases) {
    const FieldPlace p = field_layout(100, 50, c.box, c.kind);
    EXPECT_EQ(p.x, c.want.x);
    EXPECT_EQ(p.y, c.want.y);
    EXPECT_EQ(p.columns, c.want.columns);
    EXPECT_EQ(p.rows, c.want.rows);
  }
}

// A place that the box moves past the 16-bit range stays at the range's end,
// off the screen, instead of wrapping round onto the screen's other side.
TEST_F(CrtRecordsTest, LayoutPastTheCoordinateRangeStaysAtItsEnd) {
  struct Case {
    int x, y;
    FieldBox box;
    FieldPlace want;
  };
  // First case: 32760 + 100 passes 32767 and -32760 - 100 passes -32768, so both stop at the ends,
  // while the size is still worked out in full: (200 - 100) / 8 = 12 columns and (40 + 100) / 16 =
  // 8 rows. Second case: 4095 columns leave 7 dots, so x is 32000 + 3, and y would be 32000 +
  // 16375.
  const Case cases[] = {
      {32760, -32760, {0, 0, 0, 0, 100, -100, 200, 40}, {INT16_MAX, INT16_MIN, 12, 8}},
      {32000, 32000, {1, 0, 0, 0, 0, 0, 32767, 32767}, {32003, INT16_MAX, 4095, 2047}},
  };
  for (const Case& c : cases) {
    const FieldPlace p = field_layout(c.x, c.y, c.box, 0);
    EXPECT_EQ(p.x, c.want.x);
    EXPECT_EQ(p.y, c.want.y);
    EXPECT_EQ(p.columns, c.want.columns);
    EXPECT_EQ(p.rows, c.want.rows);
  }
}

// A bit from 0 to 7 becomes the mask 1 << bit, so bit 3 gives 8. Outside that range, or for a name
// such as "NULL" or WVAL[2], both flags and mask come out as 0, which leaves the field without an
// enable signal.
TEST_F(CrtRecordsTest, EnableSignalsNeedAFamilyNameAndABitOfTheByte) {
  struct Case {
    const char* name;
    int bit;
    int flags;
    int mask;
  };
  const Case cases[] = {
      {"PC_BR[5]", 3, 1, 8}, {"PC_BR[5]", 0, 1, 1}, {"PC_BR[5]", -1, 0, 0}, {"PC_BR[5]", 8, 0, 0},
      {"NULL", 2, 0, 0},     {"WVAL[2]", 2, 0, 0},  {"BVAL[1]", 1, 0, 0},
  };
  for (const Case& c : cases) {
    SignalRef s;
    // Starts from a non-zero value so that the refused cases prove that the flags are cleared and
    // not just left alone.
    s.flags = 9;
    field_enable_signal(&s, c.name, c.bit);
    EXPECT_EQ(s.flags, c.flags) << c.name << ' ' << c.bit;
    EXPECT_EQ(s.mask, c.mask) << c.name << ' ' << c.bit;
  }
}

// The parser returns the number of slots it filled, puts the arguments in args and copies the name
// before the bracket. The count is also returned when it is too small for the named function; the
// message box is the additional sign of that.
TEST_F(CrtRecordsTest, CallTextsFillTheirSlotsAndTooFewShowTheBox) {
  QvFuncArgs args{};
  // One more than the longest name, for the terminator.
  char name[kQvFuncNameMax + 1];
  EXPECT_EQ(qvfunc_call_parse("rdpmc(9,100,1)", &args, name), 3);
  EXPECT_STREQ(name, "rdpmc");
  EXPECT_EQ(args.arg[0], 9);
  EXPECT_EQ(args.arg[1], 100);
  EXPECT_EQ(args.arg[2], 1);
  // The right number of arguments shows no message.
  EXPECT_TRUE(shown().empty());

  // Two arguments for a function of three: both stored, the box shown.
  args = {};
  // The return value is the 2 arguments found, not an error code, so a caller that needs all three
  // has to compare the count itself.
  EXPECT_EQ(qvfunc_call_parse("rdmacro(500,2)", &args, name), 2);
  EXPECT_EQ(args.arg[1], 2);
  EXPECT_EQ(shown(), (std::vector<std::string>{"QVfunc argument is wrong", "rdmacro(500,2)"}));
}

TEST_F(CrtRecordsTest, CallTextsWithoutArgumentsOrBeyondFifteenSlotsStayBounded) {
  QvFuncArgs args{};
  char name[kQvFuncNameMax + 1];
  // No brackets, empty brackets and a list that is never closed all count as no arguments; in the
  // last one even the 1 and 2 already seen do not count.
  EXPECT_EQ(qvfunc_call_parse("dum_func", &args, name), 0);
  EXPECT_EQ(qvfunc_call_parse("dum_func()", &args, name), 0);
  EXPECT_EQ(qvfunc_call_parse("dum_func(1,2", &args, name), 0);
  // Sixteen arguments fill fifteen slots; a number past 32 bits saturates.
  EXPECT_EQ(qvfunc_call_parse("dum_func(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16)", &args, name), 15);
  // The last slot holds the fifteenth argument, so the sixteenth was dropped and did not overwrite
  // it.
  EXPECT_EQ(args.arg[14], 15);
  // Eleven digits do not fit in 32 bits, so each value stops at the end of the range on its own
  // side instead of wrapping.
  EXPECT_EQ(qvfunc_call_parse("dum_func(99999999999,-99999999999)", &args, name), 2);
  EXPECT_EQ(args.arg[0], INT32_MAX);
  EXPECT_EQ(args.arg[1], INT32_MIN);
  // The floating value of "wrpmcreal" takes slots 3 and 4.
  args = {};
  // Four arguments give a count of 5: three integers take one slot each, and the double takes two
  // 32-bit slots.
  EXPECT_EQ(qvfunc_call_parse("wrpmcreal(9,100,0,1.5)", &args, name), 5);
  double d = 0;
  // The double lies across two integer slots, so its bytes are copied out rather than read through
  // a cast pointer, which alignment and aliasing rules do not allow.
  std::memcpy(&d, &args.arg[3], sizeof d);
  EXPECT_EQ(d, 1.5);
  // A name longer than the table's names is cut.
  qvfunc_call_parse("abcdefghijklmnopqrstuvwxyz0123456789(1)", &args, name);
  // The 36-character name is cut to the longest name that fits, and the terminator still lies
  // inside the buffer.
  EXPECT_EQ(std::strlen(name), kQvFuncNameMax);
}

// ---- data fields ----------------------------------------------------------------------

TEST_F(CrtRecordsTest, FReadsAVariableByItsDataType) {
  struct Case {
    const char* line;
    const char* dump;
  };
  // In the first record the kind -2 is looked up in the kind table and gives 3, the offset 4 moves
  // x from 100 to 104, and bit 1 of PC_BR[5] gives the mask 2. The others name no signal, so their
  // dumps have no "en".
  const Case cases[] = {
      {"F -2 100 50 0 7 1 WVAL[10] 1 1 2 0 0 -5 5.5 PC_BR[5] 1 0 0 0 4 0 84 16\n",
       "field name=\"WVAL[10]\" cell=1 var=1 kind=3 at=104,50 size=9 col=7,1 cls=1 dt=1 dp=2 "
       "en=1/2 src=1 lo=-5 hi=5.5"},
      {"F 0 0 0 0 7 0 LVAL[4] 2 5 0 3 0 0 0 NULL -1 1 0 0 0 0 80 16\n",
       "field name=\"LVAL[4]\" cell=1 var=1 size=10 col=7,0 cls=2 dt=5 opt=3 src=1"},
      {"F 0 0 0 1 7 0 FVAL[8] 2 7 3 0 0 0 0 NULL -1 1 0 0 0 0 160 16\n",
       "field name=\"FVAL[8]\" cell=1 var=1 size=10 col=7,0 cls=2 dt=7 dp=3 src=1"},
      {"F 0 0 0 0 7 0 mfld[3] 2 8 0 0 0 0 0 NULL -1 1 0 0 0 0 80 16\n",
       "field name=\"mfld[3]\" cell=1 var=1 size=10 col=7,0 cls=2 dt=8 src=1"},
      {"F 0 0 0 0 7 0 BVAL[2] 1 9 0 0 0 0 0 NULL -1 1 0 0 0 0 16 16\n",
       "field name=\"BVAL[2]\" cell=1 var=1 size=2 col=7,0 cls=1 dt=9 src=1"},
  };
  for (const Case& c : cases) {
    // Each record is read into empty rows. Without this, a value that a record does not set would
    // still show what the case before left there.
    std::memset(static_cast<void*>(rows_), 0, sizeof *rows_);
    ASSERT_EQ(crt_read_f(c.line, r().field_rows(), &kinds_), 0) << c.line;
    EXPECT_EQ(r().field_dump(), c.dump);
  }
}

TEST_F(CrtRecordsTest, FFAndFNReadThroughTheirCallText) {
  // The variable name of F is replaced by a call text, which is resolved to its reader function
  // while its arguments go to a separate row. The box is centred: 80 / 8 = 10 columns and 32 / 16
  // = 2 rows, with one row centred, so y is 20 + (32 - 16) / 2 = 28.
  ASSERT_EQ(crt_read_ff("FF 0 10 20 0 7 2 rdpmc(9,100,1) 1 1 0 0 0 1.5 2.5 4 NULL -1 6 "
                        "1 0 0 0 0 80 32\n",
                        r().field_rows(), &r().params.args, &kinds_),
            0);
  EXPECT_EQ(r().field_dump(),
            "field name=\"rdpmc(9,100,1)\" cell=1 reader=rdpmc at=10,28 size=10 col=7,2 cls=3 "
            "dt=1 rows=2 saved=2 src=1");
  // The arguments are not part of the field's dump, so the row that was handed in for them is
  // checked by itself.
  EXPECT_EQ(crt_dump::Line("").args("a", r().params.args).str(), " a=9,100,1");

  std::memset(static_cast<void*>(rows_), 0, sizeof *rows_);
  // FN adds a second pair of colours and a key number. The four colours 7, 2, 5, 6 and the key 130
  // go to the key link, and the field keeps only the first pair. Bit 7 of PC_BR[2] gives the mask
  // 128.
  ASSERT_EQ(crt_read_fn("FN 0 10 20 0 7 2 5 6 rdpmc(9,101,0) 1 2 1 0 0 0 999 130 mm 12 0 "
                        "PC_BR[2] 7 0 0 0 0 0 0 160 16\n",
                        r().field_rows(), &r().params.args, &r().link, &kinds_),
            0);
  EXPECT_EQ(r().field_dump(),
            "field name=\"rdpmc(9,101,0)\" cell=1 reader=rdpmc at=10,20 size=20 col=7,2 cls=3 dt=2 "
            "dp=1 rows=1 short=\"mm\" no=12 en=1/128 link=1 part=1 src=1 hi=999");
  EXPECT_EQ(crt_dump::key_link(r().link), "key key=130 col=7,2,5,6");
}

TEST_F(CrtRecordsTest, FIAndFJFillTheKeyInBufferField) {
  // The quoted label comes first and may contain spaces. After the word KEYIN, 5 is the number and
  // 2 the option; this record has no index value, so the index stays -1.
  ASSERT_EQ(crt_read_fi("FI \"Tool no.\" 0 10 20 0 7 0 ifld[1] 1 8 0 0 0 KEYIN 5 2 NULL -1 0 0 "
                        "0 0 0 160 16 1\n",
                        r().field_rows(), &r().keyin, &kinds_),
            0);
  EXPECT_EQ(r().field_dump(),
            "field name=\"ifld[1]\" cell=1 var=1 at=10,20 size=20 col=7,0 cls=1 dt=8 src=1");
  EXPECT_EQ(crt_dump::keyin(r().keyin),
            "keyin word=\"KEYIN\" no=5 label=\"Tool no.\" opt=2 col=7 kinds=0,1 cols=20,20 "
            "at=10,20 at2=10,20 index=-1");

  std::memset(static_cast<void*>(rows_), 0, sizeof *rows_);
  // Between the number and the option FJ has an index: 6, 3, 1 give number 6, index 3 and option
  // 1. The centred box of 32 dots puts the row at y = 20 + (32 - 16) / 2 = 28.
  ASSERT_EQ(crt_read_fj("FJ 0 10 20 0 7 0 ifld[2] 1 8 0 0 0 KEYIN 6 3 1 NULL -1 1 0 0 0 0 "
                        "160 32 1\n",
                        r().field_rows(), &r().keyin, &kinds_),
            0);
  // Kind 0 in 8-dot cells: 20 columns; kind 1 in 16-dot cells: 10.
  EXPECT_EQ(crt_dump::keyin(r().keyin),
            "keyin word=\"KEYIN\" no=6 opt=1 col=7 kinds=0,1 cols=20,10 at=10,28 at2=10,28 "
            "index=3");
}

TEST_F(CrtRecordsTest, FKReadsThroughItsRowAndFSThroughThePmcStringReader) {
  // Here the field's reader is not the function named in the text but one that goes through the FK
  // row, which keeps rdmacro and its arguments. Data type 12 selects FKfuncDouble; the FK records
  // of types 1 and 5 further down have other data types, and the first of them gets FKfunc.
  ASSERT_EQ(crt_read_fk("FK 0 10 20 0 7 2 5 6 rdmacro(500,0,0) 1 12 3 0 0 -1 1 131 4 in 8 "
                        "NULL -1 1 0 0 0 0 0 80 16 0\n",
                        r().field_rows(), &r().fk, &r().fk_args[0], &r().link, &kinds_),
            0);
  EXPECT_EQ(r().field_dump(),
            "field name=\"FKfuncDouble\" cell=1 reader=? at=10,20 size=10 col=7,2 cls=3 dt=12 "
            "dp=3 extra=4 rows=1 short=\"in\" no=8 link=1 part=1 src=1 lo=-1 hi=1");
  EXPECT_EQ(crt_dump::fk(r().fk), "fk fn=rdmacro args=500 dt=12");
  // The dump prints this reader as "?", so the function pointer itself has to be compared.
  EXPECT_EQ(r().field.reader, FKfuncDouble);

  std::memset(static_cast<void*>(rows_), 0, sizeof *rows_);
  // The call is fixed for this kind: the line has no call text, and the field always gets
  // qv_rdpmcstring. The ten numbers after the colours describe what it reads and go to the FS row,
  // while the key 132 and the four colours go to the key link.
  ASSERT_EQ(crt_read_fs("FS 1 30 40 12 7 2 5 6 1 2 3 4 5 6 7 8 9 10 132 PC_BR[7] 4 14 NULL -1\n",
                        r().field_rows(), &r().params.fs, &r().link, &kinds_),
            0);
  EXPECT_EQ(r().field_dump(),
            "field name=\"qv_rdpmcstring\" cell=1 reader=qv_rdpmcstring kind=1 at=30,40 size=12 "
            "col=7,2 cls=2 dp=-1 att=3 no=14 link=1 src=1");
  // Values 11 and 12 change places in the row.
  EXPECT_EQ(crt_dump::fs(r().params.fs),
            "fs kind=1 at=30,40 size=12 col=7,2 readers=1,2,4,3,5,6,7,8,9,10 var=1 bit=4");
  EXPECT_EQ(crt_dump::key_link(r().link), "key key=132 col=7,2,5,6");
  // "NULL" names no variable; the last byte of an area is one.
  for (const char* var : {"NULL", "BVAL[49]"}) {
    SCOPED_TRACE(var);
    std::memset(static_cast<void*>(rows_), 0, sizeof *rows_);
    const std::string line =
        std::string("FS 1 30 40 12 7 2 5 6 1 2 3 4 5 6 7 8 9 10 132 ") + var + " 4 14 NULL -1\n";
    ASSERT_EQ(crt_read_fs(line.c_str(), r().field_rows(), &r().params.fs, &r().link, &kinds_), 0);
    // The first letter tells the two names apart: 'N' stands for "NULL", where kind 0 is expected.
    EXPECT_EQ(r().params.fs.var_kind, var[0] == 'N' ? 0 : 1);
  }
}

// The record itself loads, because the variable number is only used when the value is read. The
// failure therefore appears at run time, as a value and as a mark on the field.
TEST_F(CrtRecordsTest, KeyFieldReadFailureMarksTheFieldAndGivesTheRawValue) {
  // Variable 99999 is not one of the CNC's: the read fails.
  ASSERT_EQ(crt_read_fk("FK 0 10 20 0 7 2 5 6 rdmacro(99999,0,0) 1 1 3 0 0 0 0 131 0 x 8 NULL -1 1 "
                        "0 0 0 0 0 80 16 0\n",
                        r().field_rows(), &r().fk, &r().fk_args[0], &r().link, &kinds_),
            0);
  // Data type 1 selects the integer reader. The check has to stop the test here because the next
  // lines call that reader directly.
  ASSERT_EQ(r().field.reader, FKfunc);
  const QvResult v = FKfunc(&r().fk, 0);
  EXPECT_EQ(v.value, -2147483647);  // the reader's failure value
  // The reader is given only the FK row, so this also proves that loading linked the row to its
  // field.
  EXPECT_EQ(r().field.attr2, 0x06);
  // Without a row there is nothing to read, and the result is a plain 0, not the failure value.
  EXPECT_EQ(FKfunc(nullptr, 0).value, 0);
}

// A reader value with its own decimal count is scaled to the places the field
// was designed with, on every read alike.
TEST_F(CrtRecordsTest, KeyFieldValuesKeepTheFieldsDecimalPlaces) {
  // The numbers after the call are class 1, data type 5 and 1 decimal place, the place count that
  // all values below are scaled to.
  ASSERT_EQ(crt_read_fk("FK 0 10 20 0 7 2 5 6 rdmacro(500,0,0) 1 5 1 0 0 0 0 131 0 x 8 NULL -1 1 "
                        "0 0 0 0 0 80 16 0\n",
                        r().field_rows(), &r().fk, &r().fk_args[0], &r().link, &kinds_),
            0);
  // Reads the same value three times: if a read stored the reader's 3 decimals in the field, the
  // next one would scale to the wrong number of places.
  for (int read = 0; read < 3; ++read) {
    SCOPED_TRACE(read);
    EXPECT_EQ(fk_read_scaled(&r().fk, *qvfunc_row_named("rdmacro"), 12345, 3, 0), 123);  // 12.3
    EXPECT_EQ(r().field.decimals, 1);
  }
  // Scaling also works upwards: 5 without decimals needs one more digit to be shown with one
  // place.
  EXPECT_EQ(fk_read_scaled(&r().fk, *qvfunc_row_named("rdmacro"), 5, 0, 0), 50);  // 5.0
  // Successful reads leave the failure mark unset.
  EXPECT_EQ(r().field.attr2, 0);
}

// ---- message records --------------------------------------------------------------------

TEST_F(CrtRecordsTest, FTFillsItsRowsAndTakesItsCallRows) {
  // Offers room for two call rows of each sort. The reader takes one for the action call and one
  // for the highlight call and counts them in the same structure, which is how a caller knows how
  // many were used.
  CrtFtRows ft = r().ft_rows(2);
  ASSERT_EQ(crt_read_ft("FT -1 40 60 20 7 TMSG01.TXT TMSG02.TXT 3 123 1 2 3 4 5 6 160 64 8 9 10 "
                        "rdpmc(9,10,0) 1 rdpmc(9,12,1) 11 12 13 14 15 16 SYM01.PRT 17 PC_BR[3] 5\n",
                        r().field_rows(), &ft, &kinds_),
            0);
  EXPECT_EQ(r().field_dump(),
            "field name=\"qv_txtmsg\" cell=1 reader=qv_txtmsg kind=1 at=40,60 size=20 col=0,7 "
            "cls=2 dt=8 dp=-1 att=3 en=1/32 state=-1,-1,-1 saved=65535 src=1");
  EXPECT_EQ(crt_dump::ft(r().params.ft),
            "ft file=\"TMSG01.TXT\" file2=\"TMSG02.TXT\" shown=-1 lines=123 v10=1,2,3,4,5,6 "
            "source=3 kind=1 box=160,64 at=40,60 size=20 v18=8,10 second=1 values=11,12 part=17");
  // 10 columns x 4 rows of full-width cells, plus one end and two codes a row.
  EXPECT_EQ(crt_dump::ft_symbol(r().ft_symbol),
            "sym v28=15,16 at=40,60 kind=1 v19=9,13,14 back=7 name=\"SYM01.PRT\" chars=49");
  // One row taken out of two for each sort; the dumps below show that the two calls went to
  // separate tables.
  EXPECT_EQ(ft.action_count, 1);
  EXPECT_EQ(ft.highlight_count, 1);
  EXPECT_EQ(crt_dump::call_row(r().actions[0]), "call fn=rdpmc args=9,10");
  EXPECT_EQ(crt_dump::call_row(r().highlights[0]), "call fn=rdpmc args=9,12,1");
}

TEST_F(CrtRecordsTest, FTOfOlderDataHasNoPartNumberAndNoEnableSignal) {
  // The line still carries 17 and PC_BR[3] at its end, so the zeros expected below come from the
  // version and not from a shorter line.
  QVOutside_MinorVer = 7;
  // No call rows are offered, which is enough here because both call texts are "NULL".
  CrtFtRows ft = r().ft_rows(0);
  ASSERT_EQ(crt_read_ft("FT 0 40 60 20 7 A.TXT B.TXT 0 1 0 0 0 0 0 0 80 16 0 0 0 NULL 0 NULL 0 0 "
                        "0 0 0 0 S.PRT 17 PC_BR[3] 5\n",
                        r().field_rows(), &ft, &kinds_),
            0);
  EXPECT_EQ(r().params.ft.part_number, 0);
  EXPECT_EQ(r().field.enable.flags, 0);
  // -1 means that no action row was taken; 0 could not say this, since it is a valid row index.
  EXPECT_EQ(r().params.ft.action_row, -1);
  EXPECT_EQ(r().ft_symbol.char_count, 0);
}

TEST_F(CrtRecordsTest, FLReadsItsContinuationLines) {
  // Two entry lines for the count 2 in the record, then a line of the next record. A parser that
  // read until the kind changes would use up that third line.
  next_lines = {"TC 7 0 MSGA.TXT MSGA2.TXT 1 1000 1\n", "TC 6 1 MSGB.TXT NULL 0 2000 0\n",
                "F 0 0 0 0 7 0 WVAL[0] 1 1 0 0 0 0 0 NULL -1 0 0 0 0 0 80 16\n"};
  ASSERT_EQ(crt_read_fl("FL 0 10 20 300 40 7 1 1005 100 2 3 -1 5 6 2009 8 9 0 11 12 13 14 "
                        "Date&Time 7 0 PC_BR[1] 0\n",
                        r().field_rows(), &r().params.fl, &r().list, &kinds_, read_next_line),
            0);
  EXPECT_EQ(next_lines.size(), 1u);  // the line after the entries stays unread
  // The record names no reader; qv_flmsg is fixed for FL. Bit 0 of PC_BR[1] gives the mask 1.
  EXPECT_EQ(r().field_dump(),
            "field name=\"qv_flmsg\" cell=1 reader=qv_flmsg at=10,20 col=0,7 cls=2 dt=8 dp=-1 "
            "att=3 en=1/1 src=1");
  // PMC types 1005, 2009 and 0 pack as unit x 16 + area; -1 as 255.
  EXPECT_EQ(crt_dump::fl(r().params.fl),
            "fl box=10,20,300,40 v9=100,3,5,8,11 source=1 files=2 pmc=21,255,41,0 "
            "v14=6,9,12,13,14");
  // The second argument is the number of entries to print, the same 2 as the file count. An entry
  // keeps the two file names as written, even "NULL".
  EXPECT_EQ(crt_dump::list_row(r().list, 2),
            "list time=\"Date&Time\" tcol=7,0 e=\"MSGA.TXT\" e2=\"MSGA2.TXT\" ev=7,0,1,1000,1 "
            "e=\"MSGB.TXT\" e2=\"NULL\" ev=6,1,0,2000,0 cur=1");
}

TEST_F(CrtRecordsTest, FLOfBitSourceStartsWithEmptySlots) {
  // One entry is enough, as the record below gives 1 as its file count.
  next_lines = {"TC 7 0 MSGA.TXT NULL 0 0 0\n"};
  ASSERT_EQ(crt_read_fl("FL 0 10 20 300 40 7 0 1005 100 1 3 -1 5 6 -1 8 9 -1 11 12 13 14 "
                        "(Nothing) 7 0 NULL -1\n",
                        r().field_rows(), &r().params.fl, &r().list, &kinds_, read_next_line),
            0);
  // Slots are filled with 0xffff because 0 is a usable value. The first and the last element are
  // checked, so a fill that stops early is noticed.
  EXPECT_EQ(r().list.slots[0][0], 0xffff);
  EXPECT_EQ(r().list.slots[31][5], 0xffff);
  EXPECT_EQ(r().params.fl.file_count, 1);
}

TEST_F(CrtRecordsTest, FMTakesItsCallInMode2) {
  // Mode 2 takes the lamp's value from the call, so function and arguments are stored with the
  // lamp. The number 70000 does not fit in 16 bits and must arrive whole, while the pair -1 and 0
  // after the first image gives a no-action slot of -1.
  ASSERT_EQ(crt_read_fm("FM 100 200 64 48 7 LAMPS.TXT 2 70000 9 10 11 12 13 14 rdpmc(9,20,0) "
                        "IMG1.BMP -1 0 IMG2.BMP\n",
                        r().field_rows(), &r().params.fm, &r().lamp),
            0);
  EXPECT_EQ(r().field_dump(),
            "field name=\"qv_imglamp\" cell=1 reader=qv_imglamp cls=2 state=-1,-1,-1 saved=7 "
            "src=1");
  EXPECT_EQ(crt_dump::fm(r().params.fm),
            "fm box=100,200,64,48 col=7 mode=2 values=11,12,13,14,9,10,14 number=70000 state=-1 "
            "last=-1 fn=rdpmc list=\"LAMPS.TXT\" args=9,20 noact=-1,0 img=\"IMG1.BMP\" "
            "img2=\"IMG2.BMP\"");

  // Another mode keeps no call.
  std::memset(static_cast<void*>(rows_), 0, sizeof *rows_);
  ASSERT_EQ(crt_read_fm("FM 100 200 64 48 7 LAMPS.TXT 1 0 0 0 0 0 0 0 rdpmc(9,20,0) IMG1.BMP 2 3 "
                        "IMG2.BMP\n",
                        r().field_rows(), &r().params.fm, &r().lamp),
            0);
  // The text names the same rdpmc call as before, so the null pointer comes from mode 1 and not
  // from a call that failed to resolve.
  EXPECT_EQ(r().lamp.function, nullptr);
  // Slot 2 and bit 3 are taken here; a bit of 8 is refused in the table of bad records.
  EXPECT_EQ(r().lamp.noact_slot, 2);
}

// A history record in which almost each value is different, so that a value landing in the wrong
// place changes a dump. The seven-digit code 1020304 alternates items and separators: items 1, 2,
// 3 and 4 with a 0 between them.
constexpr char kHistLine[] =
    "FH 0 0 10 20 400 200 2 3 4 5 0 0 7 NAME1 NAME2 1 77 1 2 3 4 5 6 7 0 9 0 12 13 2 15 1020304 "
    "16 17 1/2/3_4:5:6 4:5:6_1/2/3 7d8h9m 18 0 100 200 300 10 20 30 40 5 19 PC_BR[5] 2\n";

TEST_F(CrtRecordsTest, FHWithGivenColumnsFillsBothFieldsAndItsLink) {
  // One record fills two fields, the date field and the message field, plus the column format and
  // the history row that ties them together. It also enters that row in ALTable.
  ASSERT_EQ(crt_read_fh(kHistLine, r().field_rows(), r().fh_rows(), &kinds_), 0);
  EXPECT_EQ(r().field_dump(),
            "field name=\"qv_AlarmLog\" cell=1 reader=qv_AlarmLog at=12,23 size=49 col=0,7 cls=2 "
            "dt=8 dp=-1 att=3 extra=11 rows=12 en=1/4 linked=1 src=1");
  // The message field has its own offset 4,5 from the corner 10,20, where the date field has 2,3.
  // With given columns the row count 5 is taken from the line, too.
  EXPECT_EQ(crt_dump::Line("msg")
                .list("at", {r().msg_field.x, r().msg_field.y})
                .n("size", r().msg_field.size)
                .n("rows", r().msg_field.row_count)
                .n("extra", r().msg_field.extra)
                .str(),
            "msg at=14,25 size=48 rows=5 extra=11");
  // Given column positions count from x, in dots.
  EXPECT_EQ(crt_dump::fh_format(r().format),
            "fmt box=10,20,399,199 items=1,2,3,4 date=1,2,3,4,5,6 dsep=\"//_::\" "
            "time=4,5,6,1,2,3 elapsed=7,8,9 v33=16,17,18 lines=21,16 cx=10,110,210,310 "
            "cw=10,20,30,40 kp=1,2,6,9");
  EXPECT_EQ(crt_dump::hist(r().params.hist), "hist no=12 v=13,6,19,1,15,7 kind=1,1");
  // The history row points to both fields, so the three rows have to stay in place together for as
  // long as the history is used.
  EXPECT_EQ(r().params.hist.date_field, &r().field);
  EXPECT_EQ(r().params.hist.msg_field, &r().msg_field);
  // History numbers start at 1 and table rows at 0: number 12 uses row 11.
  EXPECT_EQ(ALTable[11].screen, 3);
  EXPECT_EQ(ALTable[11].part, &r().params.hist);
  // Both entries get the same number 6; the names and the 32-bit number are what can differ.
  EXPECT_STREQ(r().list.entries[0].name, "NAME1");
  EXPECT_EQ(r().list.entries[0].number, 6);
  EXPECT_EQ(r().list.entries[0].number32, 77);
  EXPECT_EQ(r().list.entries[1].number, 6);
}

TEST_F(CrtRecordsTest, FHColumnsShareTheMessageWidth) {
  struct Case {
    const char* layout;
    int width;
    const char* columns;
  };
  // A width of 400 dots has room for 24 cells. Three of them go to the separators, which leaves 21
  // for one message column, or 11 and 10 for two. Each next position is the last one plus (width +
  // 1) x 16: 14 + 12 x 16 = 206. A width of 100 leaves 5 cells, so 1 and 1 remain, and at 24 only
  // the separators still move the positions.
  const Case cases[] = {
      // Full-width cells of 16 dots (kind -1 is kind 1). One message column
      // takes what the empty columns and separators leave.
      {"4000000", 400, " cx=14,366,382,398 cw=21"},
      // Two message columns: the remainder goes to the first.
      {"4040000", 400, " cx=14,206,382,398 cw=11,10"},
      // Too narrow: both shrink alike.
      {"4040000", 100, " cx=14,46,78,94 cw=1,1"},
      // Narrower still: they stop at 0.
      {"4040000", 24, " cx=14,30,46,62"},
  };
  for (const Case& c : cases) {
    std::memset(static_cast<void*>(rows_), 0, sizeof *rows_);
    char line[512];
    std::snprintf(line, sizeof line,
                  "FH -1 -1 10 20 %d 200 2 3 4 5 0 0 7 A B 2 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 %s 0 0 "
                  "1/2/3/4/5/6 1/2/3/4/5/6 1d2h3m 0 1 2 3 4 5 6 7 8 3 0 NULL -1\n",
                  c.width, c.layout);
    ASSERT_EQ(crt_read_fh(line, r().field_rows(), r().fh_rows(), &kinds_), 0) << line;
    // The dump drops trailing zeros, so "cw=21" means 21, 0, 0, 0, and it drops an array of zeros
    // entirely, which is why the last case has no "cw".
    const std::string dump = crt_dump::Line("")
                                 .array("cx", r().format.column_x, 4)
                                 .array("cw", r().format.column_width, 4)
                                 .str();
    EXPECT_EQ(dump, c.columns) << c.layout << ' ' << c.width;
    // Computed rows of the message field: (199 - 5) / (16 + 5).
    EXPECT_EQ(r().msg_field.row_count, 9);
  }
}

// A history whose fields, height, line pitch or columns would lie past the
// 16-bit coordinate range is refused, never held at the range's end (where
// a history placed elsewhere lands too); up to the end it loads as given.
TEST_F(CrtRecordsTest, FHPastTheCoordinateRangeIsRefused) {
  // Each a step past a history that loads (below).
  const struct {
    const char* what;
    const char* kinds;
    const char* box;      // x, y, width, height
    const char* offsets;  // date x and y, message x and y, date and message line heights
    const char* columns;  // four x positions, four widths
  } cases[] = {
      {"a given column", "0 0", "32764 32762 400 200", "2 3 3 5 0 0", "1 2 3 4 5 6 7 8"},
      {"the message field", "0 0", "32763 32763 400 200", "2 3 4 5 0 0", "1 2 3 4 5 6 7 8"},
      {"the date field", "0 0", "32766 32762 400 200", "2 3 0 0 0 0", "0 0 0 0 5 6 7 8"},
      {"the date line height", "0 0", "10 20 400 200", "2 3 4 5 32768 0", "1 2 3 4 5 6 7 8"},
      {"the message line height", "0 0", "10 20 400 200", "2 3 4 5 0 40000", "1 2 3 4 5 6 7 8"},
      {"the height", "0 0", "10 20 400 32769", "2 3 4 5 200 200", "1 2 3 4 5 6 7 8"},
      {"computed columns", "-1 -1", "32700 20 400 200", "2 3 4 5 0 0", "1 2 3 4 5 6 7 8"},
  };
  // Each case goes over at one place. The given column ends at 32764 + 4 = 32768, the message row
  // at 32763 + 5, the date field at 32766 + 2. The height is stored less one, so 32769 is the
  // first that does not fit. Computed columns start at 32704, and the second would be 22 cells of
  // 16 dots further on, past 32767.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(static_cast<void*>(rows_), 0, sizeof *rows_);
    const std::string line = std::string("FH ") + c.kinds + " " + c.box + " " + c.offsets +
                             " 7 A B 2 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 4000000 0 0 1/2/3/4/5/6 "
                             "1/2/3/4/5/6 1d2h3m 0 " +
                             c.columns + " 3 0 NULL -1\n";
    EXPECT_EQ(crt_read_fh(line.c_str(), r().field_rows(), r().fh_rows(), &kinds_), -1);
  }
  // The message field, the last column, the height and the line heights at
  // the range's end.
  std::memset(static_cast<void*>(rows_), 0, sizeof *rows_);
  // The same sums one step lower: 32763 + 4 for the message x and the last column, 32762 + 5 for
  // the message y, and 32768 - 1 for the height all give 32767.
  ASSERT_EQ(crt_read_fh("FH 0 0 32763 32762 400 32768 2 3 4 5 32767 32767 7 A B 2 0 0 0 0 0 0 0 0 "
                        "0 0 0 0 0 1 0 4000000 0 0 1/2/3/4/5/6 1/2/3/4/5/6 1d2h3m 0 1 2 3 4 5 6 "
                        "7 8 3 0 NULL -1\n",
                        r().field_rows(), r().fh_rows(), &kinds_),
            0);
  EXPECT_EQ(r().msg_field.x, INT16_MAX);
  EXPECT_EQ(r().msg_field.y, INT16_MAX);
  EXPECT_EQ(r().format.column_x[3], INT16_MAX);
  EXPECT_EQ(r().format.height, INT16_MAX);
  EXPECT_EQ(r().format.date_line_height, INT16_MAX);
  EXPECT_EQ(r().format.msg_line_height, INT16_MAX);
}

// A given column is at most as wide as the screen's columns: a wider one is
// refused, never taken as the screen's width.
TEST_F(CrtRecordsTest, FHGivenColumnWiderThanTheScreenIsRefused) {
  // The last width that fits, the first that does not, and 65535, which would read as -1 in a
  // signed 16-bit value and pass a test for "too wide" made after the cut.
  for (const int width : {ScreenCol, ScreenCol + 1, 65535}) {
    SCOPED_TRACE(width);
    std::memset(static_cast<void*>(rows_), 0, sizeof *rows_);
    const std::string line =
        "FH 0 0 10 20 400 200 2 3 4 5 0 0 7 A B 2 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 4000000 0 0 "
        "1/2/3/4/5/6 1/2/3/4/5/6 1d2h3m 0 1 2 3 4 5 6 7 " +
        std::to_string(width) + " 3 0 NULL -1\n";
    const int result = crt_read_fh(line.c_str(), r().field_rows(), r().fh_rows(), &kinds_);
    EXPECT_EQ(result, width == ScreenCol ? 0 : -1);
    // The stored width only has a meaning if the record was taken.
    if (result == 0) {
      EXPECT_EQ(r().format.column_width[3], ScreenCol);
    }
  }
}

// Date, time and duration columns are as wide as their texts: "****/**/**",
// "**:**:**" and "  0:00:00" with its last separator; the message takes the
// rest.
TEST_F(CrtRecordsTest, FHDateTimeAndDurationColumnsTakeTheWidthsOfTheirTexts) {
  // The items of the code 1020304 are date, time, duration and message in that order. In 800 dots
  // there are 49 cells of 16: after 10 + 8 + 9 and three separators, 19 are left for the message.
  // The second column starts at 14 + 11 x 16 = 190.
  const char* line =
      "FH -1 -1 10 20 800 200 2 3 4 5 0 0 7 A B 2 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 1020304 0 0 "
      "1/3/4 5:7:8 6:7:8 0 1 2 3 4 5 6 7 8 3 0 NULL -1\n";
  ASSERT_EQ(crt_read_fh(line, r().field_rows(), r().fh_rows(), &kinds_), 0);
  EXPECT_EQ(crt_dump::Line("")
                .array("cx", r().format.column_x, 4)
                .array("cw", r().format.column_width, 4)
                .str(),
            " cx=14,190,334,494 cw=10,8,9,19");
}

TEST_F(CrtRecordsTest, FHShowsAConfiguredLogAndLeavesOthersOut) {
  // Configures only the second log. A log number is one more than its index here, so the record
  // that asks for log 2 finds it at index 1.
  LogBlockMg[1].blocks = 5;
  // The first %d is the history number, the second the log number. The line stops after the row
  // count, so this also covers a record without the closing number and enable signal.
  const char* line =
      "FH 0 0 10 20 400 200 2 3 4 5 0 0 7 A B 3 0 0 0 0 0 0 0 0 0 0 0 %d 0 %d 0 1000000 0 0 "
      "1/2/3/4/5/6 1/2/3/4/5/6 1d2h3m 0 1 2 3 4 5 6 7 8 3\n";
  struct Case {
    int number;
    int log;
    int index;
  };
  // Index 4 is what a log gets that is not configured (1) or not a log number in use (5 and 0).
  // The history numbers test the link: 30 and 1 are the ends of the range that ALTable takes, 31
  // and 0 lie just outside.
  const Case cases[] = {{30, 2, 1}, {31, 1, 4}, {0, 5, 4}, {1, 0, 4}};
  for (const Case& c : cases) {
    std::memset(static_cast<void*>(rows_), 0, sizeof *rows_);
    // The table is global and not part of the rows, so it needs its own clearing; otherwise the
    // link of the first case would spoil the check for an empty table in the next.
    std::memset(ALTable, 0, sizeof ALTable);
    char text[512];
    std::snprintf(text, sizeof text, line, c.number, c.log);
    ASSERT_EQ(crt_read_fh(text, r().field_rows(), r().fh_rows(), &kinds_), 0);
    EXPECT_EQ(r().format.kind_params[0], c.index) << c.log;
    // A history number outside 1 to 30 does not refuse the record: it loads, but is entered
    // nowhere. That is why the whole table is searched in that case, not just one row.
    const bool linked = c.number >= 1 && c.number <= 30;
    EXPECT_EQ(linked ? ALTable[c.number - 1].part : nullptr, linked ? &r().params.hist : nullptr);
    if (!linked) {
      for (const ALTableRow& row : ALTable) EXPECT_EQ(row.part, nullptr);
    }
  }
}

// ---- graphs, meters and charts ------------------------------------------------------------

TEST_F(CrtRecordsTest, GraphsAndMetersKeepTheirValues) {
  GraphRec g{};
  // The record starts with a flag set although the line names no signal; the expected dump shows
  // none.
  g.id.flags = 0x55;
  ASSERT_EQ(crt_read_g("G 1 10 20 110 40 rdpmc(9,0,0) 0 100 3 4 NULL -1\n", &g), 0);
  EXPECT_EQ(crt_dump::graph(g),
            "G dir=1 rect=10,20,110,40 src=\"rdpmc(9,0,0)\" range=0,100 col=3,4");

  MeterRec m{};
  // Kind 1 of MR is stored as 1, and bit 6 of the signal gives the mask 64. Compare MA below,
  // whose kind 1 is stored as 3: both fill the same record type, and the stored kind tells them
  // apart.
  ASSERT_EQ(crt_read_mr("MR 1 10 20 30 40 rdpmc(9,0,1) -50 50 1 2 3 PC_BR[1] 6\n", &m), 0);
  EXPECT_EQ(crt_dump::meter(m),
            "M kind=1 area=10,20,30,40 src=\"rdpmc(9,0,1)\" range=-50,50 style=1,2,3 en=1/64");
  // Starts again from an empty record, so that the signal of the MR line cannot show up in the MA
  // dump.
  m = MeterRec{};
  ASSERT_EQ(crt_read_ma("MA 1 100 100 50 0 1800 rdpmc(9,0,2) 0 1000 1 2 3 NULL 0\n", &m), 0);
  EXPECT_EQ(crt_dump::meter(m),
            "M kind=3 area=100,100,50 area5=1800 src=\"rdpmc(9,0,2)\" range=0,1000 style=1,2,3");

  // A source text longer than the record holds is cut.
  const std::string long_source(100, 'x');
  const std::string line = "G 0 0 0 1 1 " + long_source + " 0 1 2 3 NULL -1\n";
  ASSERT_EQ(crt_read_g(line.c_str(), &g), 0);
  // The cut applies only to the stored text. The two limits checked next show that the parser went
  // past the whole word and did not read its rest as numbers.
  EXPECT_EQ(std::strlen(g.source), kSourceTextMax);
  EXPECT_EQ(g.lower, 0);
  EXPECT_EQ(g.upper, 1);
}

TEST_F(CrtRecordsTest, LineChartsTakeTheirSeriesAndCloseWithGC) {
  // The order of lines is fixed: GT gives the number of series, here 2 as its sixth value, each GD
  // fills the next one, and GC adds the frame and marks the chart as done.
  LineChartRec c{};
  ASSERT_EQ(crt_read_gt("GT 1 2 3 4 5 2 7 8 9 10 11 12 13 14 15 16 17 NULL -1\n", &c), 0);
  ASSERT_EQ(crt_read_gd("GD 1 100 2 3 4 PC_BR[2] 1\n", &c), 0);
  ASSERT_EQ(crt_read_gd("GD 1 104 2 5 6 NULL -1\n", &c), 0);
  EXPECT_EQ(crt_read_gd("GD 1 108 2 5 6 NULL -1\n", &c), -1);  // past the series count
  ASSERT_EQ(crt_read_gc("GC 1 2 3 4 5 6 rdpmc(9,0,0) 8 9 10 11 12 PC_BR[9] 0\n", &c), 0);
  EXPECT_EQ(crt_dump::line_chart(c),
            "GT chart=1,2,3,4,5,2,7 more=8,9,10,11,12,13,14,15,16,17 frame=1,2,3,4,5,6 "
            "src=\"rdpmc(9,0,0)\" frame8=8,9,10,11,12 en=1/1 done=1 s=1,100,2,3,4 sen=1/2 "
            "s=1,104,2,5,6");

  LineChartRec gr{};
  // GR fills the same record type as GT but gives fewer values; its dump therefore also starts
  // with "GT", without the second group of values.
  ASSERT_EQ(crt_read_gr("GR 1 2 3 4 5 1 7 PC_BR[3] 3\n", &gr), 0);
  EXPECT_EQ(crt_dump::line_chart(gr), "GT chart=1,2,3,4,5,1,7 en=1/8");
  // Frees what the GT and GR lines allocated for their series. The function takes three arrays
  // with their counts, so the bar and pie charts are given as null with 0.
  crt_charts_free(&c, 1, nullptr, 0, nullptr, 0);
  crt_charts_free(&gr, 1, nullptr, 0, nullptr, 0);
  // The pointer is reset as well, so a freed chart does not keep an address that is no longer
  // valid.
  EXPECT_EQ(c.series, nullptr);
}

TEST_F(CrtRecordsTest, BarAndPieChartsTakeTheirItems) {
  BarChartRec b{};
  ASSERT_EQ(crt_read_bc("BC 0 1 0 3 2 100 0 script(1) 0 10 20 30 40 7 5 2 100 1 2 200 3\n", &b), 0);
  ASSERT_EQ(crt_read_bd("BD 0 100 2 5\n", &b), 0);
  ASSERT_EQ(crt_read_bd("BD 0 110 2 6\n", &b), 0);
  // Both announced items are read, so a third has no place; the dump below shows that the refused
  // line changed nothing.
  EXPECT_EQ(crt_read_bd("BD 0 120 2 7\n", &b), -1);
  // Value 5 (2 items) lands before value 4 (3 values an item).
  EXPECT_EQ(crt_dump::bar_chart(b),
            "BC v=0,1,0,2,3 v6=100,0 src=\"script(1)\" v9=0,10,20,30,40,7,5,2 v17=100,1,2,200,3 "
            "counts=2,3 item=0,100,2,5,1 item=0,110,2,6,1");
  // Index 2 is the last of the three values that each item has; it starts at 0.
  EXPECT_EQ(b.items[1].values[2], 0);
  // A chart line refused in its place leaves a chart with no items, none
  // counted as read.
  BarChartRec refused = b;
  // The copy shares the item array of b. Dropping the pointer leaves b as its only owner, while
  // the counts of 2 stay in the copy, so the refused line has something to reset.
  refused.items = nullptr;
  // 70000 does not fit in 16 bits, so the whole line fails.
  ASSERT_EQ(crt_read_bc("BC 0 1 0 3 2 100 0 script(1) 0 10 20 70000 40 7 5 2 100 1 2 200 3\n",
                        &refused),
            -1);
  EXPECT_EQ(refused.item_count, 0);
  EXPECT_EQ(refused.items_read, 0);
  // With no items counted, a following item line must fail too, rather than write through the null
  // pointer.
  EXPECT_EQ(crt_read_bd("BD 0 100 2 5\n", &refused), -1);

  PieChartRec p{};
  // The third value is the number of items. As with the bar chart, exactly that many item lines
  // are taken.
  ASSERT_EQ(crt_read_pc("PC 0 0 2 100 rdpmc(9,0,0) 50 120 4 5 6 1000 1 2 2000 3\n", &p), 0);
  ASSERT_EQ(crt_read_pd("PD 0 100 2 5\n", &p), 0);
  ASSERT_EQ(crt_read_pd("PD 0 104 2 6\n", &p), 0);
  EXPECT_EQ(crt_read_pd("PD 0 108 2 7\n", &p), -1);
  EXPECT_EQ(crt_dump::pie_chart(p),
            "PC src=\"rdpmc(9,0,0)\" v=0,2,100,120,5,50,4,6 v11=1000,1,2,2000,3 items=2 "
            "item=0,100,2,5 item=0,104,2,6");
  // The same for a pie chart line refused in its place.
  PieChartRec refused_pie{};
  ASSERT_EQ(crt_read_pc("PC 0 0 2 100 rdpmc(9,0,0) 50 120 4 5 6 1000 1 2 2000 3\n", &refused_pie), 0);
  ASSERT_EQ(crt_read_pd("PD 0 100 2 5\n", &refused_pie), 0);
  // At this point one of two items has been read. The refused line has to bring both counts back
  // to 0, or the next PD would still find a free place.
  EXPECT_EQ(crt_read_pc("PC 0 0 2 70000 rdpmc(9,0,0) 50 120 4 5 6 1000 1 2 2000 3\n", &refused_pie),
            -1);
  EXPECT_EQ(refused_pie.item_count, 0);
  EXPECT_EQ(refused_pie.items_read, 0);
  EXPECT_EQ(crt_read_pd("PD 0 104 2 6\n", &refused_pie), -1);
  crt_charts_free(nullptr, 0, &b, 1, &p, 1);
}

// Every colour of a graph, meter or chart is drawn through the palette's 256
// entries: a colour outside 0 to 255 refuses its record rather than drawing
// the colour of its low byte (256 as 0, -1 as 255). %d stands for the colour.
TEST_F(CrtRecordsTest, GraphMeterAndChartColoursArePaletteIndexes) {
  // One record per colour value. The two PC lines leave out the middle number of the three, which
  // is not a colour.
  const char* const records[] = {
      "G 1 10 20 110 40 rdpmc(9,0,0) 0 100 %d 4 NULL -1\n",
      "G 1 10 20 110 40 rdpmc(9,0,0) 0 100 3 %d NULL -1\n",
      "MR 1 10 20 30 40 rdpmc(9,0,1) -50 50 1 %d 3 NULL -1\n",
      "MR 1 10 20 30 40 rdpmc(9,0,1) -50 50 1 2 %d NULL -1\n",
      "MA 1 100 100 50 0 1800 rdpmc(9,0,2) 0 1000 1 %d 3 NULL 0\n",
      "MA 1 100 100 50 0 1800 rdpmc(9,0,2) 0 1000 1 2 %d NULL 0\n",
      "GD 1 100 2 3 %d NULL -1\n",
      "GC 1 2 3 4 5 6 rdpmc(9,0,0) 8 9 10 11 %d NULL -1\n",
      "BC 0 1 0 3 2 100 0 script(1) 0 10 20 30 40 %d 5 2 100 1 2 200 3\n",
      "BD 0 100 2 %d\n",
      "PC 0 0 2 100 rdpmc(9,0,0) 50 120 %d 5 6 1000 1 2 2000 3\n",
      "PC 0 0 2 100 rdpmc(9,0,0) 50 120 4 5 %d 1000 1 2 2000 3\n",
      "PD 0 100 2 %d\n",
  };
  // Both ends of the palette and values just outside it. -32768 and -256 have a low byte of 0,
  // like 256, so a reader that only kept that byte would take them as colour 0.
  const struct {
    int color;
    bool taken;
  } colors[] = {{0, true}, {255, true}, {256, false}, {-1, false}, {-32768, false}, {-256, false}};
  for (const char* record : records) {
    for (const auto& c : colors) {
      char line[160];
      // The record text is the format itself, so each one has to contain exactly one %d.
      std::snprintf(line, sizeof line, record, c.color);
      SCOPED_TRACE(line);
      GraphRec g{};
      MeterRec m{};
      LineChartRec lc{};
      BarChartRec bc{};
      PieChartRec pc{};
      // GD, BD and PD need a chart that still has a free place. All three charts are therefore
      // read for each line, whichever of them it belongs to, and a failure can only come from the
      // colour.
      ASSERT_EQ(crt_read_gr("GR 1 2 3 4 5 1 7 NULL -1\n", &lc), 0);
      ASSERT_EQ(crt_read_bc("BC 0 1 0 3 2 100 0 script(1) 0 10 20 30 40 7 5 2 100 1 2 200 3\n", &bc), 0);
      ASSERT_EQ(crt_read_pc("PC 0 0 2 100 rdpmc(9,0,0) 50 120 4 5 6 1000 1 2 2000 3\n", &pc), 0);
      // The letters up to the first space, so that "G" is not mistaken for "GD" or "GC".
      const std::string key(line, std::strcspn(line, " "));
      const int result = key == "G"    ? crt_read_g(line, &g)
                         : key == "MR" ? crt_read_mr(line, &m)
                         : key == "MA" ? crt_read_ma(line, &m)
                         : key == "GD" ? crt_read_gd(line, &lc)
                         : key == "GC" ? crt_read_gc(line, &lc)
                         : key == "BC" ? crt_read_bc(line, &bc)
                         : key == "BD" ? crt_read_bd(line, &bc)
                         : key == "PC" ? crt_read_pc(line, &pc)
                                       : crt_read_pd(line, &pc);
      EXPECT_EQ(result, c.taken ? 0 : -1);
      // The charts are made anew for each pair of record and colour, and so they are freed here on
      // each turn.
      crt_charts_free(&lc, 1, &bc, 1, &pc, 1);
    }
  }
}

// An item line that comes before its chart line has no record to go to; the reader is then given
// null and has to refuse the line.
TEST_F(CrtRecordsTest, ChartItemsNeedAChart) {
  EXPECT_EQ(crt_read_pd("PD 0 100 2 5\n", nullptr), -1);
  EXPECT_EQ(crt_read_bd("BD 0 100 2 5\n", nullptr), -1);
  EXPECT_EQ(crt_read_gd("GD 0 100 2 5 0 NULL -1\n", nullptr), -1);
  // A negative count gives no items.
  PieChartRec p{};
  // The chart line itself is taken: -3 is treated as 0 items, not as an error and not as a size to
  // allocate.
  ASSERT_EQ(crt_read_pc("PC 0 0 -3 100 x 50 120 4 5 6 1000 1 2 2000 3\n", &p), 0);
  EXPECT_EQ(p.item_count, 0);
  EXPECT_EQ(crt_read_pd("PD 0 100 2 5\n", &p), -1);
}

// ---- records that do not fit ----------------------------------------------------------------

enum class Kind { F, FF, FI, FJ, FK, FS, FT, FL, FM, FH, MR, MA };

// One record that has to be refused, with what is needed to read it again in the parameterised
// test.
struct BadCase {
  // Says what is wrong; the test's name is made from it, so it has to stay unique after other
  // characters are replaced by '_'.
  const char* what;
  // Selects the reader, as each kind takes a different set of rows.
  Kind kind;
  // The record text, meant to be wrong in just one respect. A width of 4000 gives 4000 / 8 = 500
  // columns, and a height of 8000 gives 500 rows, both past 255. Values past 16 bits are chosen so
  // that a cut would make them valid: 65836 would become 300, and 65537 would become class 1.
  const char* line;
  // The lines that follow the record; FL is the kind that asks for them.
  std::vector<std::string> next;
};

// Adds the parameter to the record fixture, so each bad record starts from the same empty rows and
// settings as the good ones.
class CrtBadRecordTest : public CrtRecordsTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(CrtBadRecordTest, FailsTheRecord) {
  const BadCase& c = GetParam();
  // Comes after SetUp, which empties the queue. One line fewer than the record announces makes the
  // read function return -1.
  next_lines.assign(c.next.begin(), c.next.end());
  Rows& x = r();
  // Offers no call rows, which is what makes the two FT records with a call fail; the other FT
  // records name no call.
  CrtFtRows ft = x.ft_rows(0);
  // Starts as success, so a kind without a branch below would fail the test instead of passing
  // unread.
  int result = 0;
  switch (c.kind) {
    case Kind::F:
      result = crt_read_f(c.line, x.field_rows(), &kinds_);
      break;
    case Kind::FF:
      result = crt_read_ff(c.line, x.field_rows(), &x.params.args, &kinds_);
      break;
    case Kind::FI:
      result = crt_read_fi(c.line, x.field_rows(), &x.keyin, &kinds_);
      break;
    case Kind::FJ:
      result = crt_read_fj(c.line, x.field_rows(), &x.keyin, &kinds_);
      break;
    case Kind::FK:
      result = crt_read_fk(c.line, x.field_rows(), &x.fk, &x.fk_args[0], &x.link, &kinds_);
      break;
    case Kind::FS:
      result = crt_read_fs(c.line, x.field_rows(), &x.params.fs, &x.link, &kinds_);
      break;
    case Kind::FT:
      result = crt_read_ft(c.line, x.field_rows(), &ft, &kinds_);
      break;
    case Kind::FL:
      result = crt_read_fl(c.line, x.field_rows(), &x.params.fl, &x.list, &kinds_, read_next_line);
      break;
    case Kind::FM:
      result = crt_read_fm(c.line, x.field_rows(), &x.params.fm, &x.lamp);
      break;
    case Kind::FH:
      result = crt_read_fh(c.line, x.field_rows(), x.fh_rows(), &kinds_);
      break;
    case Kind::MR: {
      MeterRec m{};
      result = crt_read_mr(c.line, &m);
      break;
    }
    case Kind::MA: {
      MeterRec m{};
      result = crt_read_ma(c.line, &m);
      break;
    }
  }
  // Only the result is checked. What a refused record leaves in its rows is not part of the rule
  // here.
  EXPECT_EQ(result, -1) << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    Records, CrtBadRecordTest,
    ::testing::Values(
        BadCase{"F variable unknown",
                Kind::F,
                "F 0 0 0 0 7 0 NOSUCH 1 1 0 0 0 0 0 NULL -1 0 0 0 0 0 80 16\n",
                {}},
        BadCase{"F data type 11",
                Kind::F,
                "F 0 0 0 0 7 0 WVAL[0] 1 11 0 0 0 0 0 NULL -1 0 0 0 0 0 80 16\n",
                {}},
        BadCase{"F data type 0",
                Kind::F,
                "F 0 0 0 0 7 0 WVAL[0] 1 0 0 0 0 0 0 NULL -1 0 0 0 0 0 80 16\n",
                {}},
        BadCase{"F value wider than a byte",
                Kind::F,
                "F 0 0 0 0 7 0 WVAL[0] 1 1 0 0 0 0 0 NULL -1 0 0 0 0 0 4000 16\n",
                {}},
        BadCase{"FF rows beyond a byte",
                Kind::FF,
                "FF 0 0 0 0 7 0 rdpmc(9,0,0) 1 1 0 0 0 0 0 0 NULL -1 0 0 0 0 0 0 80 8000\n",
                {}},
        BadCase{"FI buffer unknown",
                Kind::FI,
                "FI \"x\" 0 0 0 0 7 0 XYZ 1 8 0 0 0 K 1 0 NULL -1 0 0 0 0 0 80 16 0\n",
                {}},
        BadCase{"FJ buffer index past its slots",
                Kind::FJ,
                "FJ 0 0 0 0 7 0 ifld[100] 1 8 0 0 0 K 1 0 0 NULL -1 0 0 0 0 0 80 16 0\n",
                {}},
        BadCase{"FK rows beyond a byte",
                Kind::FK,
                "FK 0 0 0 0 7 0 0 0 rdpmc(9,0,0) 1 1 0 0 0 0 0 1 0 x 1 NULL -1 0 0 0 0 0 0 80 "
                "8000 0\n",
                {}},
        BadCase{"FS variable bit 8",
                Kind::FS,
                "FS 0 0 0 10 7 0 0 0 1 2 3 4 5 6 7 8 9 10 1 PC_BR[1] 8 1 NULL -1\n",
                {}},
        BadCase{"FS variable index past its area",
                Kind::FS,
                "FS 0 0 0 10 7 0 0 0 1 2 3 4 5 6 7 8 9 10 1 BVAL[50] 0 1 NULL -1\n",
                {}},
        BadCase{"FS variable index below its area",
                Kind::FS,
                "FS 0 0 0 10 7 0 0 0 1 2 3 4 5 6 7 8 9 10 1 BVAL[-1] 0 1 NULL -1\n",
                {}},
        BadCase{"FS variable unknown",
                Kind::FS,
                "FS 0 0 0 10 7 0 0 0 1 2 3 4 5 6 7 8 9 10 1 NOSUCH 0 1 NULL -1\n",
                {}},
        BadCase{"FT action call without a call row",
                Kind::FT,
                "FT 0 40 60 20 7 A B 3 1 0 0 0 0 0 0 80 16 0 0 0 rdpmc(9,0,0) 0 NULL 0 0 0 0 0 0 "
                "S 0 NULL -1\n",
                {}},
        BadCase{"FT highlight call without a call row",
                Kind::FT,
                "FT 0 40 60 20 7 A B 0 1 0 0 0 0 0 0 80 16 0 0 0 NULL 1 rdpmc(9,0,0) 0 0 0 0 0 0 "
                "S 0 NULL -1\n",
                {}},
        BadCase{
            "FL seven files",
            Kind::FL,
            "FL 0 0 0 10 10 7 1 0 0 7 0 0 0 0 0 0 0 0 0 0 0 0 Date 0 0 NULL -1\n",
            {"TC 0 0 A B 0 0 0\n", "TC 0 0 A B 0 0 0\n", "TC 0 0 A B 0 0 0\n", "TC 0 0 A B 0 0 0\n",
             "TC 0 0 A B 0 0 0\n", "TC 0 0 A B 0 0 0\n", "TC 0 0 A B 0 0 0\n"}},
        BadCase{"FL file line missing",
                Kind::FL,
                "FL 0 0 0 10 10 7 1 0 0 2 0 0 0 0 0 0 0 0 0 0 0 0 Date 0 0 NULL -1\n",
                {"TC 0 0 A B 0 0 0\n"}},
        BadCase{"FL file line of another kind",
                Kind::FL,
                "FL 0 0 0 10 10 7 1 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 Date 0 0 NULL -1\n",
                {"F 0 0 0 0 7 0 WVAL[0] 1 1 0 0 0 0 0 NULL -1 0 0 0 0 0 80 16\n"}},
        BadCase{
            "FM no-action bit 8", Kind::FM, "FM 0 0 10 10 7 L 1 0 0 0 0 0 0 0 NULL A 0 8 B\n", {}},
        BadCase{"FH kind 5",
                Kind::FH,
                "FH 0 0 10 20 400 200 2 3 4 5 0 0 7 A B 5 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 1000000 "
                "0 0 1/2/3/4/5/6 1/2/3/4/5/6 1d2h3m 0 1 2 3 4 5 6 7 8 3\n",
                {}},
        BadCase{"FH layout code of eight digits",
                Kind::FH,
                "FH 0 0 10 20 400 200 2 3 4 5 0 0 7 A B 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 "
                "10000000 0 0 1/2/3/4/5/6 1/2/3/4/5/6 1d2h3m 0 1 2 3 4 5 6 7 8 3\n",
                {}},
        BadCase{"FH message column wider than a byte",
                Kind::FH,
                "FH 0 0 10 20 4000 200 2 3 4 5 0 0 7 A B 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 1000000 "
                "0 0 1/2/3/4/5/6 1/2/3/4/5/6 1d2h3m 0 1 2 3 4 5 6 7 8 3\n",
                {}},
        BadCase{"FF class 2",
                Kind::FF,
                "FF 0 0 0 0 7 0 rdpmc(9,0,0) 2 1 0 0 0 0 0 0 NULL -1 0 0 0 0 0 0 80 16\n",
                {}},
        BadCase{"FF data type 14",
                Kind::FF,
                "FF 0 0 0 0 7 0 rdpmc(9,0,0) 1 14 0 0 0 0 0 0 NULL -1 0 0 0 0 0 0 80 16\n",
                {}},
        BadCase{"F class 4",
                Kind::F,
                "F 0 0 0 0 7 0 WVAL[0] 4 1 0 0 0 0 0 NULL -1 0 0 0 0 0 80 16\n",
                {}},
        BadCase{"F display format 6",
                Kind::F,
                "F 0 0 0 0 7 0 WVAL[0] 1 1 0 6 0 0 0 NULL -1 0 0 0 0 0 80 16\n",
                {}},
        BadCase{"FI text kind 5",
                Kind::FI,
                "FI \"x\" 5 0 0 0 7 0 ifld[1] 1 8 0 0 0 K 1 0 NULL -1 0 0 0 0 0 80 16 0\n",
                {}},
        BadCase{"FJ class 4",
                Kind::FJ,
                "FJ 0 0 0 0 7 0 ifld[1] 4 8 0 0 0 K 1 0 0 NULL -1 0 0 0 0 0 80 16 0\n",
                {}},
        BadCase{"FK second back colour 256",
                Kind::FK,
                "FK 0 0 0 0 7 0 0 256 rdpmc(9,0,0) 1 1 0 0 0 0 0 1 0 x 1 NULL -1 0 0 0 0 0 0 80 "
                "16 0\n",
                {}},
        BadCase{"FS text kind 5",
                Kind::FS,
                "FS 5 0 0 10 7 0 0 0 1 2 3 4 5 6 7 8 9 10 1 PC_BR[1] 0 1 NULL -1\n",
                {}},
        BadCase{"FT action mode 4",
                Kind::FT,
                "FT 0 40 60 20 7 A B 4 1 0 0 0 0 0 0 80 16 0 0 0 NULL 0 NULL 0 0 0 0 0 0 S 0 NULL "
                "-1\n",
                {}},
        BadCase{"FT state-1 fill 256",
                Kind::FT,
                "FT 0 40 60 20 7 A B 0 1 0 0 0 0 0 0 80 16 0 0 0 NULL 0 NULL 0 0 256 0 0 0 S 0 NULL "
                "-1\n",
                {}},
        // The box sizes the line a list is built in (2004 bytes): 2004 cells
        // of 8 dots do not fit, nor does a box past 16 bits from its corner.
        BadCase{"FL width of 2004 cells",
                Kind::FL,
                "FL 0 0 0 16032 10 7 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 Date 0 0 NULL -1\n",
                {}},
        BadCase{"FL width 20000",
                Kind::FL,
                "FL 0 0 0 20000 10 7 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 Date 0 0 NULL -1\n",
                {}},
        BadCase{"FL width negative",
                Kind::FL,
                "FL 0 0 0 -8 10 7 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 Date 0 0 NULL -1\n",
                {}},
        BadCase{"FL height past 16 bits from y",
                Kind::FL,
                "FL 0 0 32000 100 800 7 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 Date 0 0 NULL -1\n",
                {}},
        // A value past 16 bits is refused, never cut to a valid one.
        BadCase{"FL width 65836",
                Kind::FL,
                "FL 0 0 0 65836 10 7 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 Date 0 0 NULL -1\n",
                {}},
        BadCase{"F class 65537",
                Kind::F,
                "F 0 0 0 0 7 0 WVAL[0] 65537 1 0 0 0 0 0 NULL -1 0 0 0 0 0 80 16\n",
                {}},
        BadCase{"FM width -32769", Kind::FM,
                "FM 100 200 -32769 48 7 LAMPS.LST 1 10 5 140 5 100 0 8 rdpmc(9,20,0) LAMPB.PRT -1 0 "
                "NOACT.PRT\n",
                {}},
        BadCase{"MR area 2147483647", Kind::MR, "MR 0 10 10 2147483647 100 x 0 100 0 1 0 NULL -1\n",
                {}},
        BadCase{"FL list mode 2",
                Kind::FL,
                "FL 0 0 0 10 10 7 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 Date 0 0 NULL -1\n",
                {}},
        BadCase{"FL time colour 256",
                Kind::FL,
                "FL 0 0 0 10 10 7 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 Date 256 0 NULL -1\n",
                {}},
        BadCase{"FL file colour 300",
                Kind::FL,
                "FL 0 0 0 10 10 7 1 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 Date 0 0 NULL -1\n",
                {"TC 300 0 A B 0 0 0\n"}},
        BadCase{"FM mode 3", Kind::FM, "FM 0 0 10 10 7 L 3 0 0 0 0 0 0 0 NULL A -1 0 B\n", {}},
        BadCase{"FM colour 256", Kind::FM, "FM 0 0 10 10 256 L 1 0 0 0 0 0 0 0 NULL A -1 0 B\n", {}},
        BadCase{"FH date kind 5",
                Kind::FH,
                "FH 5 0 10 20 400 200 2 3 4 5 0 0 7 A B 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 1000000 "
                "0 0 1/2/3/4/5/6 1/2/3/4/5/6 1d2h3m 0 1 2 3 4 5 6 7 8 3\n",
                {}},
        BadCase{"FH back colour 256",
                Kind::FH,
                "FH 0 0 10 20 400 200 2 3 4 5 0 0 256 A B 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 1000000 "
                "0 0 1/2/3/4/5/6 1/2/3/4/5/6 1d2h3m 0 1 2 3 4 5 6 7 8 3\n",
                {}},
        BadCase{"FH grid colour 256",
                Kind::FH,
                "FH 0 0 10 20 400 200 2 3 4 5 0 0 7 A B 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 1000000 "
                "0 256 1/2/3/4/5/6 1/2/3/4/5/6 1d2h3m 0 1 2 3 4 5 6 7 8 3\n",
                {}},
        BadCase{"FH time colour 256",
                Kind::FH,
                "FH 0 0 10 20 400 200 2 3 4 5 0 0 7 A B 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 1000000 "
                "0 0 1/2/3/4/5/6 1/2/3/4/5/6 1d2h3m 256 1 2 3 4 5 6 7 8 3\n",
                {}},
        BadCase{"FH time colour -1",
                Kind::FH,
                "FH 0 0 10 20 400 200 2 3 4 5 0 0 7 A B 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 1000000 "
                "0 0 1/2/3/4/5/6 1/2/3/4/5/6 1d2h3m -1 1 2 3 4 5 6 7 8 3\n",
                {}},
        BadCase{"MR kind 2", Kind::MR, "MR 2 0 0 10 10 x 0 1 0 0 0 NULL -1\n", {}},
        BadCase{"MA kind -1", Kind::MA, "MA -1 0 0 10 10 10 x 0 1 0 0 0 NULL -1\n", {}}),
    [](const ::testing::TestParamInfo<BadCase>& info) {
      // GoogleTest accepts only letters, digits and '_' in these names. "FH time colour -1"
      // becomes FH_time_colour__1, which still differs from FH_time_colour_256.
      std::string name = info.param.what;
      for (char& ch : name) {
        // The cast is needed because isalnum is undefined for a negative char.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

}  // namespace
