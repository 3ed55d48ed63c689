// Part members (".PRT"): the two views of a displayed part split at "OFF",
// the shared symbols of text messages, members drawn once, the icons, and
// the members that fail because a record passes the header's counts.
#include "loaders/symbol_parts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "base/data_notes.h"
#include "base/drawing_rows.h"
#include "loaders/mcd_reader.h"
#include "parts/display_list.h"
#include "parts/part_id.h"
#include "support/screen_fixture.h"
#include "test_paths.h"

namespace {

// Header: column 1 counts three-entry records (L), column 5 four-entry
// records (P), column 9 texts (S).
std::string header(int lines, int fills, int texts) {
  return std::to_string(lines) + " 0 0 0 " + std::to_string(fills) + " 0 0 0 " +
         std::to_string(texts) + " 0 0 0\n";
}

constexpr char kLine[] = "L 10 10 50 10 0 1 0\n";
constexpr char kFill[] = "P 1 1 2 3 0 0 4\n";
constexpr char kText[] = "S \"ON 1\" 0 5 5 1 0\n";

class SymbolPartsTest : public ScreenTablesTest {
 public:
  void TearDown() override {
    symbol_part_free(on_, off_, rows_, slots_);
    symbol_list_free();
    set_dl_default_color(0);
    for (op_scrn = 0; op_scrn < kScreens; ++op_scrn) free_def_tables();
    ScreenTablesTest::TearDown();
  }
  void install(const std::vector<std::pair<std::string, std::string>>& members) {
    ContainerBuilder b;
    for (const auto& [name, text] : members) b.member(name, text);
    install_container(b.bytes());
    tovi_sim::console_clear();
  }
  int load_part(const std::string& prt) {
    install({{"SYM.PRT", prt}});
    return symbol_part_load("SYM.PRT", &on_, &off_, &rows_, &slots_, &group_);
  }
  DisplayList* on_ = nullptr;
  DisplayList* off_ = nullptr;
  CrtCrdRow* rows_ = nullptr;
  char* slots_ = nullptr;
  std::int16_t group_ = -1;
};

// The records before "OFF" are the on view, those after it the off view;
// both lists carry the identifier of the last "ID:" line.
TEST_F(SymbolPartsTest, OffLineSplitsTheTwoViews) {
  ASSERT_EQ(
      load_part(header(2, 1, 1) + "ID:320007 3\nGrp:4\n" + kLine + kText + "OFF\n" + kFill + kLine),
      0);
  ASSERT_NE(on_, nullptr);
  ASSERT_NE(off_, nullptr);
  EXPECT_EQ(group_, 4);
  EXPECT_EQ(on_->count, 4);  // line type, line colour, line, text
  EXPECT_EQ(on_->entries[2].handler, &qv_line);
  EXPECT_EQ(on_->entries[3].handler, &qv_str);
  EXPECT_EQ(off_->count, 7);
  EXPECT_EQ(off_->entries[3].handler, &qv_paint);
  EXPECT_EQ(on_->part.part_class, 32);
  EXPECT_EQ(on_->part.number, 7);
  EXPECT_EQ(part_id_subkind(&on_->part), 3);
  EXPECT_EQ(off_->part.part_class, 32);
  // The text sits in the first slot; the second half of the rows (four
  // records a state) holds the off view's records.
  EXPECT_STREQ(slots_, "ON 1");
  EXPECT_EQ(off_->entries[3].argument, &rows_[4]);
}

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// tests/fixtures/prt/lamp.PRT holds one record of every kind a displayed
// part's member may hold; each builds its entries in its state's list.
TEST_F(SymbolPartsTest, EveryRecordKindOfAPartMemberLoads) {
  ASSERT_EQ(load_part(file_text(std::string(PRT_FIXTURE_DIR) + "/lamp.PRT")), 0);
  ASSERT_NE(on_, nullptr);
  EXPECT_EQ(on_->count, 31);
  EXPECT_EQ(off_->count, 4);
  EXPECT_EQ(on_->entries[2].handler, &qv_line);            // Ld
  EXPECT_EQ(on_->entries[15].handler, paint_cset_cmd);     // Pd
  EXPECT_EQ(on_->entries[28].handler, text_cset_cmd);      // Sd
  EXPECT_EQ(on_->entries[29].handler, field_colour_cmd);   // Z
  EXPECT_EQ(on_->entries[30].handler, mlt_text_cset_cmd);  // Sm
  EXPECT_EQ(off_->entries[0].handler, &qv_image);
  EXPECT_EQ(off_->entries[3].handler, draw_none);
  EXPECT_STREQ(slots_, "TX");
  EXPECT_EQ(on_->part.part_class, 5);
}

struct EmptyCase {
  const char* what;
  std::string prt;
  int result;
};

TEST_F(SymbolPartsTest, MembersThatHandOutNothing) {
  const EmptyCase cases[] = {
      {"no OFF line", header(1, 0, 0) + kLine, 0},
      {"counts all zero", header(0, 0, 0) + kLine, 0},
      {"a record past its count", header(1, 0, 0) + kLine + "OFF\n" + kLine + kLine, -2},
      {"a text past its slots", header(1, 0, 0) + "OFF\n" + kText, -2},
      // A header count that is negative or past 16 bits sizes nothing: the
      // member is refused as one whose header cannot be read.
      {"a negative count", header(1, -1, 0) + kLine, -1},
      {"a count past 16 bits", header(65537, 0, 0) + kLine, -1},
      {"a drawing record that names no colour", header(1, 0, 0) + "L 10 10 50 10 0 256 0\n", -2},
  };
  for (const EmptyCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(load_part(c.prt), c.result);
    EXPECT_EQ(on_, nullptr);
    EXPECT_EQ(off_, nullptr);
    EXPECT_EQ(rows_, nullptr);
  }
  install({});
  EXPECT_EQ(symbol_part_load("NONE.PRT", &on_, &off_, &rows_, &slots_, &group_), -1);
}

// Two text messages naming one symbol share one list read once.
TEST_F(SymbolPartsTest, TextMessageSymbolsAreSharedThroughTheList) {
  install({{"FT.PRT", header(1, 0, 0) + "ID:150002 0\n" + kLine}, {"EMPTY.PRT", header(0, 0, 0)}});
  DisplayList* a = nullptr;
  DisplayList* b = nullptr;
  CrtCrdRow* ra = nullptr;
  CrtCrdRow* rb = nullptr;
  ASSERT_EQ(txtmsg_symbol_load("FT.PRT", &a, &ra), 0);
  install({});  // the second lookup does not read the member
  ASSERT_EQ(txtmsg_symbol_load("FT.PRT", &b, &rb), 0);
  EXPECT_EQ(a, b);
  EXPECT_EQ(ra, rb);
  ASSERT_EQ(symbol_count, 1);
  EXPECT_EQ(symbol_list[0]->use_count, 2);
  EXPECT_EQ(a->count, 3);
  EXPECT_EQ(a->part.part_class, 15);
  EXPECT_EQ(a->entries[0].part.part_class, 15);
  EXPECT_EQ(part_id_role(&a->entries[0].part), 1);
  install({{"EMPTY.PRT", header(0, 0, 0)}});
  EXPECT_EQ(txtmsg_symbol_load("EMPTY.PRT", &b, &rb), -1);
  EXPECT_EQ(symbol_count, 1);
}

// The texts of a shared symbol stay readable while the symbol is in the
// list: a second lookup still finds them.
TEST_F(SymbolPartsTest, TextMessageSymbolsKeepTheirTexts) {
  install({{"FT.PRT", header(1, 0, 1) + kLine + kText}});
  DisplayList* list = nullptr;
  CrtCrdRow* rows = nullptr;
  ASSERT_EQ(txtmsg_symbol_load("FT.PRT", &list, &rows), 0);
  ASSERT_EQ(txtmsg_symbol_load("FT.PRT", &list, &rows), 0);
  ASSERT_NE(rows[1].text.text, nullptr);
  EXPECT_STREQ(rows[1].text.text, "ON 1");
}

// A member drawn once keeps nothing and leaves the builders' default colour
// as it found it; a bad record is reported and draws nothing.
TEST_F(SymbolPartsTest, DrawnMembersRestoreTheOriginAndDefaultColour) {
  set_dl_default_color(9);
  install({{"LAMP.PRT", header(1, 0, 0) + "W 1 2\n" + kLine},
           {"BAD.PRT", header(0, 0, 0) + kLine},
           {"MBICO000.PRT", header(1, 0, 0) + kLine}});
  EXPECT_EQ(prt_file_draw("LAMP.PRT", 10, 20, 3, 4, 5, -1), 0);
  EXPECT_EQ(dl_default_color(), 9);
  EXPECT_EQ(prt_file_draw("NONE.PRT", 0, 0, 0, 0, 0, 0), -1);
  EXPECT_EQ(prt_file_draw("BAD.PRT", 0, 0, 0, 0, 0, 0), 0);  // no records read without counts
  install({{"BAD.PRT", header(0, 0, 0).replace(0, 1, "1") + kLine + kLine}});
  EXPECT_EQ(prt_file_draw("BAD.PRT", 0, 0, 0, 0, 0, 0), -2);
  EXPECT_EQ(tovi_sim::console_text(), std::string("SYMBOL read err  0\n") + kLine);
  install({{"MBICO000.PRT", header(1, 0, 0) + kLine}});
  EXPECT_EQ(msgbox_icon_draw(0, 0, 0), 0);
  EXPECT_EQ(msgbox_icon_draw(5, 0, 0), 0);
  EXPECT_EQ(msgbox_icon_draw(1, 0, 0), 0);
  EXPECT_EQ(msgbox_icon_draw(2, 0, 0), -1);
}

// Each reader names for the host the records it passes over (of a kind it
// does not use: "W" everywhere but in a member drawn once, which takes it to
// no effect) and the line its records end at when more than
// blanks follow; the member loads as without them.
struct PassedOverCase {
  const char* what;
  const char* member;
  std::string text;
  int (*read)(SymbolPartsTest* t, const char* member);
  std::vector<std::string> notes;
};

TEST_F(SymbolPartsTest, RecordsPassedOverAreNamedForTheHost) {
  auto part = [](SymbolPartsTest* t, const char* m) {
    return symbol_part_load(m, &t->on_, &t->off_, &t->rows_, &t->slots_, &t->group_);
  };
  // The symbol list keeps what this reader built.
  auto txtmsg = [](SymbolPartsTest*, const char* m) {
    DisplayList* list = nullptr;
    CrtCrdRow* rows = nullptr;
    return txtmsg_symbol_load(m, &list, &rows);
  };
  auto drawn = [](SymbolPartsTest*, const char* m) { return prt_file_draw(m, 0, 0, 1, 2, 3, -1); };
  auto icon = [](SymbolPartsTest*, const char*) { return msgbox_icon_draw(1, 0, 0); };
  const std::string h = header(2, 0, 0);
  const PassedOverCase cases[] = {
      {"part member", "SYM.PRT", h + "B 1 2 3\n" + kLine + "OFF\nW 1 2\n" + kLine + "\nx 1\n",
       part,
       {"SYM.PRT line 2: the record \"B 1 2 3\" is of a kind that a part member does not use; it "
        "is skipped",
        "SYM.PRT line 5: the record \"W 1 2\" is of a kind that a part member does not use; it is "
        "skipped",
        "SYM.PRT line 7: \"\" is no record; the 2 lines from it on are not read"}},
      {"text-message symbol", "FT.PRT", h + "H 3\n" + kLine + "OFF\n" + kLine, txtmsg,
       {"FT.PRT line 2: the record \"H 3\" is of a kind that a part member does not use; it is "
        "skipped",
        "FT.PRT line 4: \"OFF\" is no record; the 2 lines from it on are not read"}},
      {"member drawn once", "LAMP.PRT", h + "W 1 2\nLd 1 2 3 4 0 1 0\n" + kLine + "1 2 3\n",
       drawn,
       {"LAMP.PRT line 3: the record \"Ld 1 2 3 4 0 1 0\" is of a kind that a part member drawn "
        "once does not use; it is skipped",
        "LAMP.PRT line 5: \"1 2 3\" is no record; it is not read"}},
      {"message-box icon", "MBICO000.PRT", h + "W 1 2\n" + kLine + "G 1\n", icon,
       {"MBICO000.PRT line 2: the record \"W 1 2\" is of a kind that a message-box icon does not "
        "use; it is skipped",
        "MBICO000.PRT line 4: the record \"G 1\" is of a kind that a message-box icon does not "
        "use; it is skipped"}},
      {"blank lines after the records", "SYM.PRT", h + kLine + "OFF\n" + kLine + "\n  \r\n\x1a",
       part,
       {}},
  };
  for (const PassedOverCase& c : cases) {
    SCOPED_TRACE(c.what);
    install({{c.member, c.text}});
    data_notes_reset();
    EXPECT_EQ(c.read(this, c.member), 0);
    EXPECT_EQ(tovi_sim::console_text(), "");
    ASSERT_EQ(QvDataNoteCount, c.notes.size());
    for (std::size_t i = 0; i < c.notes.size(); ++i) EXPECT_EQ(QvDataNoteText[i], c.notes[i]);
    symbol_part_free(on_, off_, rows_, slots_);
    on_ = off_ = nullptr;
    rows_ = nullptr;
    slots_ = nullptr;
    symbol_list_free();
  }
  data_notes_reset();
}

// A member drawn once whose header counts are negative or past 16 bits is
// refused with its header line reported, as a bad record is, and not read
// again for the screen: left out silently, every such count would draw alike.
TEST_F(SymbolPartsTest, DrawnMembersReportAHeaderCountThatDoesNotFit) {
  struct HeaderCase {
    const char* what;
    std::string header;
    int result;
  };
  const HeaderCase cases[] = {
      {"the largest count", header(1, 0, 0).replace(0, 1, "32767"), 0},
      {"a count past 16 bits", header(32768, 0, 0), -2},
      {"a count that wraps onto 1", header(65537, 0, 0), -2},
      {"a negative count", header(1, -1, 0), -2},
  };
  int n = 0;
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string member = "H" + std::to_string(n++) + ".PRT";
    install({{member, c.header + kLine}, {"MBICO000.PRT", c.header + kLine}});
    EXPECT_EQ(prt_file_draw(member.c_str(), 0, 0, 0, 0, 0, 0), c.result);
    EXPECT_EQ(tovi_sim::console_text(), c.result == 0 ? "" : "SYMBOL read err  -1\n" + c.header);
    tovi_sim::console_clear();
    EXPECT_EQ(msgbox_icon_draw(1, 0, 0), c.result);
    EXPECT_EQ(tovi_sim::console_text(), c.result == 0 ? "" : "SYMBOL read err  -1\n" + c.header);
    tovi_sim::console_clear();
    // Refused once, the member is not read again for this screen.
    EXPECT_EQ(prt_file_draw(member.c_str(), 0, 0, 0, 0, 0, 0), c.result);
    EXPECT_EQ(msgbox_icon_draw(1, 0, 0), c.result);
    EXPECT_EQ(tovi_sim::console_text(), "");
    symbol_member_failures_clear(op_scrn);
  }
}

// An identifier whose number (its 16-bit sub-kind) is past 16 bits fails the
// member in each reader that takes "ID:" lines, never stamps another
// sub-kind; the drawing reader reports it.
TEST_F(SymbolPartsTest, AnIdentifierNumberPast16BitsFailsTheMember) {
  for (const char* number : {"32767", "32768", "65539", "-32769"}) {
    SCOPED_TRACE(number);
    const bool fits = std::string(number) == "32767";
    const std::string id = std::string("ID:050001 ") + number + "\n";
    EXPECT_EQ(load_part(header(1, 0, 0) + id + kLine + "OFF\n" + kLine), fits ? 0 : -2);
    symbol_part_free(on_, off_, rows_, slots_);
    on_ = off_ = nullptr;
    rows_ = nullptr;
    slots_ = nullptr;
    install({{"SYM.PRT", header(1, 0, 0) + id + kLine}});
    DisplayList* list = nullptr;
    CrtCrdRow* rows = nullptr;
    EXPECT_EQ(txtmsg_symbol_load("SYM.PRT", &list, &rows), fits ? 0 : -2);
    symbol_list_free();
    // A member that failed is reported once a screen load: one name each.
    const std::string drawn = std::string("D") + number + ".PRT";
    install({{drawn, header(1, 0, 0) + id + kLine}});
    EXPECT_EQ(prt_file_draw(drawn.c_str(), 0, 0, 0, 0, 0, 0), fits ? 0 : -2);
    EXPECT_EQ(tovi_sim::console_text(), fits ? "" : "SYMBOL read err  15\n" + id);
  }
}

// The ".mcd" parts take their views from their symbol members and their
// roles from the sub-kind; two TQVInput pieces in a row make the first of
// them role 8.
TEST_F(SymbolPartsTest, McdPartsTakeTheirViewsAndRoles) {
  const std::string part_row = " 8 8 BVAL[0] 0 0 0 1 0 0 NULL 0 1 2 0 NULL -1 t s 1\n";
  install({{"MAIN.MCD", "0 0 0 0 3 3 3 0 0 0\nM4 BTN.PRT" + part_row + "M4 IN.PRT" + part_row +
                            "M4 IN.PRT" + part_row},
           {"BTN.PRT", header(1, 0, 0) + "ID:030001 1\n" + kLine + "OFF\n"},
           {"IN.PRT", header(1, 0, 0) + "ID:110004 1\n" + kLine + "OFF\n" + kLine}});
  ASSERT_EQ(mcd_data_load("MAIN.mcd"), 0) << tovi_sim::console_text();
  const DispPartsList& l = disp_parts_list[0];
  ASSERT_EQ(l.count, 3);
  ASSERT_NE(l.parts[0].on_view, nullptr);
  EXPECT_EQ(l.parts[0].off_view->count, 0);
  EXPECT_EQ(l.parts[0].id.part_class, 3);
  EXPECT_EQ(part_id_role(&l.parts[0].id), kRoleLive);
  EXPECT_EQ(part_id_subkind(&l.parts[0].id), 1);
  EXPECT_EQ(part_id_role(&l.parts[1].id), kRoleInputFirst);
  EXPECT_EQ(part_id_role(&l.parts[1].on_view->part), kRoleInputFirst);
  EXPECT_EQ(part_id_role(&l.parts[2].id), kRoleLive);
  EXPECT_EQ(l.parts[2].off_view->count, 3);
  // A symbol member that is not there fails the load.
  McdFlg[0] = 0;
  install({{"MAIN.MCD", "0 0 0 0 1 1 1 0 0 0\nM4 GONE.PRT" + part_row}});
  EXPECT_EQ(mcd_data_load("MAIN.mcd"), -3);
  EXPECT_EQ(disp_parts_list[0].count, 0);
}

}  // namespace
