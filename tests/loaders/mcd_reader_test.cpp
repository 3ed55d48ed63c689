// The ".mcd" member of a screen: the displayed parts of every row form with
// their signals, conditions, positions and calls, conditional rows on the
// no-action table, the bounds the counts of line 1 set, and the failures that
// end the load with the member's step text.
#include "loaders/mcd_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/part_records.h"
#include "datafunc/qvfunc_table.h"
#include "datafunc/var_names.h"
#include "loaders/crt_reader.h"
#include "support/console_printed.h"
#include "support/screen_fixture.h"
#include "test_paths.h"

namespace {

constexpr char kMember[] = "MAIN.mcd";
constexpr char kStored[] = "MAIN.MCD";

// No-action slots: R0 and R1 static, R2 dynamic; R1 has bit 2 on.
constexpr char kNoActTable[] = "3 1\n5 0 0 0\n5 1 0 0\n-5 2 0 0\n";
constexpr int kAreaR = 5;

std::string sig(const SignalRef& s) {
  std::ostringstream o;
  o << int{s.flags};
  const std::uint8_t* bval = find_byte_var("BVAL[0]");
  const std::uint8_t* wval = find_word_var("WVAL[0]");
  if (s.location.tag == SignalLocation::Tag::kMemory) {
    if (s.location.mem >= bval && s.location.mem < bval + kBvalBytes) {
      o << ":B" << (s.location.mem - bval);
    } else if (s.location.mem >= wval && s.location.mem < wval + kWvalBytes) {
      o << ":W" << (s.location.mem - wval);
    } else {
      o << ":M";
    }
  }
  return o.str();
}

std::string psig(const PartSignal& s) { return sig(s.ref) + "/" + std::to_string(s.bit); }

std::string part_dump(const DispPartRec& p) {
  std::ostringstream o;
  o << "k" << p.kind << " sig=" << sig(p.signal) << " dt" << p.data_type << " bit" << p.signal_bit
    << " " << p.width << "x" << p.height << " mode" << p.cell_mode << " pos=";
  for (int i = 0; i < p.pos_count; ++i)
    o << (i ? ";" : "") << p.positions[i].x << "," << p.positions[i].y;
  o << " src=" << sig(p.pos_source) << " conds=";
  for (int i = 0; i < p.cond_count; ++i) {
    const DispPartCond& c = p.conds[i];
    o << (i ? "," : "") << c.test << "/" << std::hex << c.mask << std::dec << "/" << c.action << "/"
      << c.value;
  }
  o << " grp=" << psig(p.group_signal);
  if (p.kind >= 0 && p.kind <= 4) {
    o << " inv=" << psig(p.invert_signal) << " en=" << psig(p.enable_signal)
      << " inh=" << psig(p.inhibit_signal) << " m" << int{p.signal_mode};
  }
  if (p.kind == kPartRangeLamp) o << " range=" << p.range_row << " blink=" << psig(p.blink_signal);
  if (p.kind == kPartCallButton) o << " hl=" << int{p.hilite_color} << "/" << int{p.hilite_back};
  o << " text=" << p.text << " short=" << p.short_text << " opt=" << p.option1 << "/" << p.option2;
  if (p.kind == kPartLamp || p.kind == kPartRangeLamp) {
    o << " copt=" << int{p.call_option};
    if (p.call != nullptr) {
      o << " call=" << (p.call->function != nullptr ? "fn" : "null") << "(" << p.call->args[0]
        << "," << p.call->args[1] << ")";
    }
  }
  if (p.interlock_bit != kNoActBitNone) {
    o << " il=" << p.interlock_slot << "." << int{p.interlock_bit} << "/" << sig(p.interlock);
  }
  o << " id=" << int{p.id.part_class} << "." << p.id.number << "/" << std::hex << int{p.id.flags}
    << std::dec;
  return o.str();
}

std::string parts_dump(int screen) {
  const DispPartsList& l = disp_parts_list[screen];
  std::string out;
  for (int i = 0; i < l.count; ++i)
    out += "#" + std::to_string(i) + " " + part_dump(l.parts[i]) + "\n";
  return out;
}

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Line 1 for the parts only: rows, conditions, positions, indicator, calls,
// no-action slots.
std::string head(int parts, int conds, int positions, int conditional = 0, int calls = 0,
                 int slots = 0) {
  return "0 0 0 0 " + std::to_string(parts) + " " + std::to_string(conds) + " " +
         std::to_string(positions) + " " + std::to_string(conditional) + " " +
         std::to_string(calls) + " " + std::to_string(slots) + "\n";
}

class McdReaderTest : public ScreenTablesTest {
 protected:
  void TearDown() override {
    for (op_scrn = 0; op_scrn < kScreens; ++op_scrn) free_def_tables();
    ScreenTablesTest::TearDown();
  }
  int load(const std::string& mcd, bool with_noact = false) {
    ContainerBuilder b;
    b.member(kStored, mcd);
    if (with_noact) b.member("NOACTTBL.INF", kNoActTable);
    install_container(b.bytes());
    if (with_noact) noacttbl_read();
    tovi_sim::console_clear();
    return mcd_data_load(kMember);
  }
  static std::string console() { return tovi_sim::console_text(); }
};

TEST_F(McdReaderTest, TenZerosBuildEmptyListsAndMarkTheScreenLoaded) {
  ASSERT_EQ(load("0 0 0 0 0 0 0 0 0 0\n"), 0);
  EXPECT_EQ(disp_parts_list[0].count, 0);
  EXPECT_EQ(disp_parts_list[0].parts, nullptr);
  EXPECT_EQ(field_str_list[0].count, 0);
  EXPECT_EQ(field_attr_list[0].count, 0);
  EXPECT_EQ(McdFlg[0], 1);
  EXPECT_EQ(console(), "");
}

// One row of every form (tests/fixtures/mcd/parts.mcd); conditions come out as state-1 entries,
// state-0 entries, then the bit -1 entry, whatever their order in the row.
TEST_F(McdReaderTest, EveryRowFormBuildsItsPart) {
  const std::string mcd = file_text(std::string(MCD_FIXTURE_DIR) + "/parts.mcd");
  ASSERT_EQ(load(mcd), 0) << console();
  EXPECT_EQ(parts_dump(0),
            "#0 k-1 sig=1:B0 dt0 bit3 40x20 mode0 pos=10,20;30,40 src=1:W0 "
            "conds=2/108/2/5,2/8/1/0,5/0/9/0 grp=0/-1 text=call() short=NULL opt=7/-1 id=0.0/0\n"
            "#1 k12 sig=1:B1 dt0 bit-1 8x8 mode0 pos=1,1 src=0 conds=2/101/2/0 grp=1:B2/4 "
            "text=NULL short=SC opt=1/2 id=0.0/0\n"
            "#2 k1 sig=1:B3 dt0 bit-1 30x30 mode1 pos=5,5 src=0 conds=2/101/2/1,2/1/1/0 grp=0/-1 "
            "inv=1:B1/0 en=0/-1 inh=1:B2/7 m2 text=NULL short=NULL opt=0/-1 id=0.0/0\n"
            "#3 k9 sig=1:B4 dt0 bit-1 50x25 mode1 pos=100,200 src=0 conds=2/101/2/0,2/1/1/0 "
            "grp=0/-1 hl=3/4 text=rdfunc() short=SC1 opt=12/-1 id=0.0/0\n"
            "#4 k10 sig=1:B5 dt0 bit7 10x10 mode0 pos=0,0 src=0 conds=5/0/2/9 grp=0/-1 text=txt "
            "short=ab opt=1/2 id=0.0/0\n"
            "#5 k5 sig=1:B6 dt0 bit-1 16x16 mode1 pos=5,6 src=0 conds=2/101/2/0,2/1/1/0 grp=0/-1 "
            "text=NULL short=NULL opt=0/0 copt=3 call=fn(1,2) id=0.0/0\n"
            "#6 k5 sig=1:B6 dt0 bit-1 16x16 mode1 pos=5,6 src=0 conds=2/101/2/0,2/1/1/0 grp=0/-1 "
            "text=NULL short=NULL opt=0/0 copt=255 id=0.0/0\n"
            "#7 k6 sig=1:W4 dt2 bit-1 16x16 mode1 pos=7,8 src=0 conds=2/101/2/0,2/1/1/0 grp=0/-1 "
            "range=3 blink=1:B7/1 text=NULL short=NULL opt=0/0 copt=255 id=0.0/0\n");
  EXPECT_EQ(disp_parts_list[0].calls, disp_parts_list[0].parts[5].call);
  EXPECT_EQ(console(), "");
  // One edge row per part, nothing recorded; clearing the drawn flags
  // forgets what was recorded.
  ASSERT_NE(disp_parts_edge_p[0], nullptr);
  EXPECT_EQ(disp_parts_edge_p[0][7].action, 0);
  disp_parts_edge_p[0][3].action = 2;
  disp_parts_edge_p[0][7].action = 1;
  disp_parts_drawn_clear(&disp_parts_list[0]);
  EXPECT_EQ(disp_parts_edge_p[0][3].action, 0);
  EXPECT_EQ(disp_parts_edge_p[0][7].action, 0);
}

// Conditional rows: an "x" row on a dynamic slot keeps the part with the
// no-action condition of its slot; an "8" row on a dynamic slot becomes an
// interlocked part; rows on static slots carry no condition.
TEST_F(McdReaderTest, ConditionalRowsTakeTheirNoActionSlot) {
  tovi_sim::pmc_set_byte(1, kAreaR, 1, 0x04);
  const std::string mcd = head(4, 4, 4, 1, 0, 4) +
                          "Mx 2 3 M4 NULL 8 8 BVAL[0] 0 0 0 1 0 0 NULL 0 1 2 0 NULL -1 t s 1\n"
                          "M8 2 5 NULL 8 8 BVAL[0] 0 0 0 1 0 0 NULL 0 1 2 0 NULL -1 t s 1\n"
                          "MX 1 2 M5 NULL 0 NULL -1 NULL -1 NULL -1 0 8 8 BVAL[0] 0 0 0 1 0 0 "
                          "NULL NULL -1\n"
                          "M8 0 1 NULL 8 8 BVAL[0] 0 0 0 1 0 0 NULL 0 1 2 0 NULL -1 t s 1\n";
  ASSERT_EQ(load(mcd, true), 0) << console();
  const DispPartsList& l = disp_parts_list[0];
  ASSERT_EQ(l.count, 4);
  EXPECT_EQ(l.parts[0].kind, kPartPlain);
  EXPECT_EQ(l.parts[0].interlock_slot, 2);
  EXPECT_EQ(l.parts[0].interlock_bit, 3);
  EXPECT_EQ(l.parts[0].interlock.flags, kVarMemory);
  EXPECT_EQ(l.parts[1].kind, kPartInterlocked);
  EXPECT_EQ(l.parts[1].interlock_bit, 5);
  EXPECT_EQ(l.parts[2].interlock_bit, kNoActBitNone);
  EXPECT_EQ(l.parts[3].interlock_bit, kNoActBitNone);
  EXPECT_EQ(l.parts[3].kind, kPartPlain);
  // The dynamic slot joined the screen's no-action list once.
  EXPECT_EQ(ScreenList[0].noact_signals.count, 1);
  ASSERT_NE(ScreenList[0].noact_signals.items, nullptr);
  EXPECT_EQ(ScreenList[0].noact_signals.items[0], 2);
}

// The screen's ".crt" member gives the fields the rows name: a text field
// (its value cell the slot of its 11-byte text buffer) and a word field.
constexpr char kFieldsCrt[] =
    "0 0 0 0 0 0 0 0 0 0 0 0 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    "F 0 10 20 0 7 0 mfld[0] 2 8 0 0 0 0 0 NULL -1 0 0 0 0 0 80 16\n"
    "F 0 10 40 0 7 0 WVAL[2] 2 1 0 0 0 0 0 NULL -1 0 0 0 0 0 48 16\n";
constexpr char kSwitchedMcd[] =
    "1 3 1 2 0 0 0 0 0 0\n"
    "M1 mfld[0] \"default text\" BVAL[0] -1 \"idle\" 3 0 \"off\" 3 1 \"on\"\n"
    "M2 WVAL[2] BVAL[1] -1 1 0 1 2 5 6\n";

std::string str_conds(const FieldStrRec& r) {
  std::string out;
  for (int i = 0; i < r.cond_count; ++i) {
    std::ostringstream o;
    o << (i ? "," : "") << r.conds[i].test << "/" << std::hex << r.conds[i].mask << "/"
      << r.conds[i].text;
    out += o.str();
  }
  return out;
}

std::string attr_conds(const FieldAttrRec& r) {
  std::string out;
  for (int i = 0; i < r.cond_count; ++i) {
    const FieldAttrCond& c = r.conds[i];
    std::ostringstream o;
    o << (i ? "," : "") << c.test << "/" << std::hex << c.mask << std::dec << "/" << c.action << "/"
      << c.color << "/" << c.back_color;
    out += o.str();
  }
  return out;
}

// A switched-text row and a switched-attribute row on fields of the screen's
// ".crt" member: the rows in their fixed order, the links to the fields, the
// default text in the text field's buffer; the screen is released and loaded
// again as a screen change does.
TEST_F(McdReaderTest, SwitchedFieldsLinkTheirFieldsAndTheScreenLoadsAgain) {
  ScreenWidth = 640;
  ScreenHeight = 480;
  install_container(
      ContainerBuilder().member("MAIN.CRT", kFieldsCrt).member(kStored, kSwitchedMcd).bytes());
  for (int visit = 0; visit < 2; ++visit) {
    SCOPED_TRACE(visit);
    tovi_sim::console_clear();
    ASSERT_EQ(crt_file_load("MAIN.crt", &key_limit[0], 1, nullptr), 0) << console();
    ASSERT_EQ(mcd_data_load(kMember), 0) << console();
    const DataField* fields = ScreenList[0].field_ctx->fields;
    ASSERT_EQ(field_str_list[0].count, 1);
    const FieldStrRec& text = field_str_list[0].records[0];
    EXPECT_EQ(text.form, kFieldStrTexts);
    EXPECT_EQ(text.field_key, fields[0].value_cell);
    EXPECT_EQ(sig(text.signal), "1:B0");
    EXPECT_EQ(str_conds(text), "2/108/on,2/8/off,5/0/idle");
    EXPECT_EQ(fields[0].attr2 & kFieldSwitchedText, kFieldSwitchedText);
    // The slot keeps its buffer; the buffer holds the default text cut to the
    // field's 10 bytes less one.
    const auto* slot = static_cast<const VarBuffer*>(fields[0].value_cell);
    ASSERT_EQ(slot->size, 11u);
    ASSERT_NE(slot->data, nullptr);
    EXPECT_STREQ(slot->data, "default t");
    ASSERT_EQ(field_attr_list[0].count, 1);
    const FieldAttrRec& attr = field_attr_list[0].records[0];
    EXPECT_EQ(attr.field_key, fields[1].value_cell);
    EXPECT_EQ(sig(attr.signal), "1:B1");
    EXPECT_EQ(attr_conds(attr), "2/101/2/5/6,5/0/1/0/0");
    // The word variable under the word field is left as it was.
    EXPECT_EQ(find_word_var("WVAL[2]")[0], 0);
    EXPECT_EQ(qvtest::console_printed(), "");
    free_def_tables();
    crt_lists_free(key_limit[0]);
    key_limit[0] = nullptr;
  }
  free_var_buffers();
}

struct BadCase {
  const char* what;
  std::string mcd;
  int result;
  const char* console;
};

// Every way a member fails: the result, the step's text, and nothing kept.
TEST_F(McdReaderTest, BadMembersFailWithTheirStepText) {
  const std::string part = "M4 NULL 8 8 BVAL[0] 0 0 0 1 0 0 NULL 0 1 2 0 NULL -1 t s 1\n";
  const std::string lamp = "M6 NULL 16 16 BVAL[6] 5 6 NULL 0 0 dum_func(1,2) 3\n";
  const auto call_button = [](const char* colours) {
    return head(1, 2, 1) + "MC NULL 50 25 rdfunc() 100 200 " + colours + " -1 BVAL[4] SC1 12\n";
  };
  const BadCase cases[] = {
      {"no first line", "", -5, ""},
      {"negative count", head(-1, 0, 0), -5, ""},
      // 65537 is not 1: a count past its 16-bit field is bad, as a negative one.
      {"count past 16 bits", head(65537, 2, 1) + part, -5, ""},
      {"tag not in the table", head(1, 2, 1) + "M3 NULL 8 8\n", -5, "disp_parts_mk() error\n"},
      {"fewer rows than counted", head(2, 4, 2) + part, -5, "disp_parts_mk() error\n"},
      {"more conditions than counted", head(1, 0, 1) + part, -5, "disp_parts_mk() error\n"},
      {"more positions than counted", head(1, 2, 0) + part, -5, "disp_parts_mk() error\n"},
      {"more calls than counted", head(2, 4, 2, 0, 1) + lamp + lamp, -5, "disp_parts_mk() error\n"},
      {"call of no QV function",
       head(1, 2, 1, 0, 1) + "M6 NULL 16 16 BVAL[6] 5 6 NULL 0 0 nofunc(1) 3\n", -5,
       "disp_parts_mk() error\n"},
      {"bit beyond 7",
       head(1, 2, 1) + "M4 NULL 8 8 BVAL[0] 0 0 0 1 0 0 NULL 8 1 2 0 NULL -1 t s 1\n", -5,
       "disp_parts_mk() error\n"},
      {"state other than 0 and 1",
       head(1, 2, 1) + "M4 NULL 8 8 BVAL[0] 0 0 0 1 0 0 NULL 0 2 2 0 NULL -1 t s 1\n", -5,
       "disp_parts_mk() error\n"},
      {"more than 30 positions", head(1, 2, 31) + "M4 NULL 8 8 BVAL[0] 0 0 0 31\n", -5,
       "disp_parts_mk() error\n"},
      {"conditional row without a no-action table", head(1, 2, 1, 1) + "Mx 0 1 " + part, -5,
       "disp_parts_mk() error\n"},
      {"signal that does not resolve",
       head(1, 2, 1) + "M4 NULL 8 8 NOSUCH 0 0 0 1 0 0 NULL 0 1 2 0 NULL -1 t s 1\n", -2,
       "disp_parts_mk() error\n"},
      {"range lamp of a variable type past 5",
       head(1, 2, 1) + "M7 NULL 16 16 6 0 WVAL[4] 3 BVAL[7] 1 7 8 NULL 0 0 NULL\n", -2,
       "disp_parts_mk() error\n"},
      // A call button's two option bytes are its field's colours: 256 and -1
      // are no palette index, never their low byte.
      {"call button colour 256", call_button("256 4"), -5, "disp_parts_mk() error\n"},
      {"call button back colour -1", call_button("3 -1"), -5, "disp_parts_mk() error\n"},
      {"switched-text field not on the screen",
       "1 1 0 0 0 0 0 0 0 0\nM1 FIELD \"dflt\" BVAL[0] 0 1 \"on\"\n", -2,
       "fldform is NULL\nfield_str_mk() error\n"},
      {"switched-text row with a bad entry",
       "1 1 0 0 0 0 0 0 0 0\nM1 FIELD \"dflt\" BVAL[0] 9 1 \"on\"\n", -5, "field_str_mk() error\n"},
      {"switched-attribute field not on the screen",
       "0 0 1 1 0 0 0 0 0 0\nM2 FIELD BVAL[0] 0 1 2 3 4\n", -2, "field_attr_mk() error\n"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    McdFlg[0] = 0;
    EXPECT_EQ(load(c.mcd), c.result);
    EXPECT_EQ(console(), c.console);
    EXPECT_EQ(disp_parts_list[0].count, 0);
    EXPECT_EQ(disp_parts_list[0].parts, nullptr);
    EXPECT_EQ(field_str_list[0].count, 0);
    EXPECT_EQ(field_attr_list[0].count, 0);
  }
}

TEST_F(McdReaderTest, MissingMemberGivesMinusFive) {
  install_container(ContainerBuilder().member("OTHER.MCD", "0 0 0 0 0 0 0 0 0 0\n").bytes());
  EXPECT_EQ(mcd_data_load(kMember), -5);
  EXPECT_EQ(McdFlg[0], 0);
}

// A cached screen that is loaded is not read again.
TEST_F(McdReaderTest, CachedLoadedScreenIsNotReadAgain) {
  ASSERT_EQ(load(head(1, 2, 1) + "M4 NULL 8 8 BVAL[0] 0 0 0 1 0 0 NULL 0 1 2 0 NULL -1 t s 1\n"),
            0);
  Cache[0] = 1;
  EXPECT_EQ(load("broken\n"), 0);
  EXPECT_EQ(disp_parts_list[0].count, 1);
}

}  // namespace
