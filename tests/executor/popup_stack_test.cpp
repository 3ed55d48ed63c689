// The popup stack: opening up to two popups with their backgrounds saved on
// a video page or in image pieces, closing them again, closing all levels
// at once with the release of the screens kept for a popup, leaving a
// screen, and the state dump that stops the runtime when the bookkeeping is
// found inconsistent.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/data_field_record.h"
#include "base/sram.h"
#include "executor/fatal_internal.h"
#include "executor/group_run_internal.h"
#include "executor/screen_leave_internal.h"
#include "executor/screen_load_internal.h"
#include "executor/screen_loop_internal.h"
#include "executor/screen_tables_internal.h"
#include "loaders/crt_reader.h"
#include "support/in_child.h"
#include "support/screen_fixture.h"
#include "support/tsw_dump.h"

namespace {

constexpr int kPopupX = 100;
constexpr int kPopupY = 50;
constexpr int kPopupW = 40;
constexpr int kPopupH = 30;
constexpr int kBlue = 4;
constexpr int kRed = 5;

class PopupStackTest : public ScreenTablesTest {
 protected:
  void SetUp() override {
    ScreenTablesTest::SetUp();
    for (const char* name : {"MAIN", "SUBA", "POP1", "POP2"}) scrn_name_register(name);
    popup_target = 0;
    keyin_unlinked = 0;
  }
  void TearDown() override {
    popup_target = 0;
    ScreenTablesTest::TearDown();
  }

  // Graphics mode with the popup's window painted in a colour on page 0.
  static void paint_window(int color) {
    f__setcolor(static_cast<std::int16_t>(color));
    f__rectangle(TOVI_GFILLINTERIOR, kPopupX, kPopupY, kPopupX + kPopupW - 1,
                 kPopupY + kPopupH - 1);
  }
  static int open(const char* under, std::vector<std::int16_t> members) {
    return popup_open(under, members.data(), static_cast<int>(members.size()), kPopupX, kPopupY,
                      kPopupW, kPopupH);
  }
  // A loaded screen with one switch, as a ".def" load leaves it.
  static void load_screen(std::int32_t s) {
    op_scrn = s;
    tsw_list[s].switch_count = 1;
    tsw_list[s].switches = static_cast<TouchSwitch*>(f_calloc(1, sizeof(TouchSwitch)));
    ScreenFlg[s] = 1;
    disp_parts_edge_p[s] = static_cast<PartEdge*>(f_calloc(1, 16));
    def_flag[s] = 1;
  }
};

// Two popups open, a third is refused; the first saves its background on
// page 1 (the level's page), the second, whose page is not available, in an
// image piece; closing puts the window back and names the group under it.
TEST_F(PopupStackTest, PushedToTheLimitAndBack) {
  f__setvideomode(TOVI_VIDEO_GRAPHICS);
  popup_page_saved[1] = kPopupPageNone;
  paint_window(kBlue);

  ASSERT_EQ(open("MAIN", {0, 1}), 0);
  EXPECT_EQ(PopUpCntr, 1);
  EXPECT_EQ(popup_page_saved[0], kPopupPageSaved);
  EXPECT_EQ(tovi_sim::pixel(1, kPopupX, kPopupY), kBlue);  // the window is on page 1
  EXPECT_EQ(tovi_sim::pixel(1, kPopupX + kPopupW, kPopupY), 0);
  EXPECT_STREQ(popup_levels[0].name, "MAIN");
  EXPECT_EQ(popup_member_cnt[0], 2);
  EXPECT_EQ(popup_member_scrn[0][1], 1);
  EXPECT_EQ(popup_member_scrn[0][2], -1);

  paint_window(kRed);  // the first popup is drawn
  ASSERT_EQ(open("POP1GROUPNAMELONG", {2}), 0);
  EXPECT_EQ(PopUpCntr, 2);
  EXPECT_NE(popup_levels[1].slots[0].image, nullptr);
  EXPECT_STREQ(popup_levels[1].name, "POP1GROUPNA");  // 11 characters kept

  EXPECT_EQ(open("POP2", {3}), -1);  // no third popup
  EXPECT_EQ(PopUpCntr, 2);

  paint_window(kBlue);  // the second popup is drawn
  ASSERT_EQ(popup_close_top("POP2"), 0);
  EXPECT_EQ(PopUpCntr, 1);
  EXPECT_EQ(tovi_sim::pixel(0, kPopupX + 5, kPopupY + 5), kRed);  // the first popup again
  EXPECT_EQ(popup_levels[1].slots[0].image, nullptr);
  EXPECT_EQ(popup_member_cnt[1], 0);
  EXPECT_STREQ(func_top, "POP1GROUPNA");
  EXPECT_EQ(popup_closed_get(), 1);

  ASSERT_EQ(popup_close_top("POP1"), 0);
  EXPECT_EQ(PopUpCntr, 0);
  EXPECT_EQ(popup_page_saved[0], kPopupPageFree);
  EXPECT_STREQ(func_top, "MAIN");
  EXPECT_EQ(popup_member_scrn[0][0], -1);
  EXPECT_EQ(popup_close_top("MAIN"), -1);
}

TEST_F(PopupStackTest, APageThatIsNotFreeIsNotOverwritten) {
  popup_page_saved[0] = kPopupPageSaved;
  EXPECT_EQ(popup_page_save(0, 0, 10, 10, 0), -1);
  popup_page_saved[0] = kPopupPageNone;
  EXPECT_EQ(popup_page_save(0, 0, 10, 10, 0), -1);
  EXPECT_EQ(popup_page_restore("MAIN", 0), -1);
  EXPECT_EQ(popup_page_save(0, 0, 10, 10, 3), -1);  // no page 4
}

// Screens kept only for a popup (CanRlsMem) are released when all levels
// close; every member loses its live parts.
TEST_F(PopupStackTest, ClosingAllLevelsReleasesTheScreensKeptForThePopup) {
  load_screen(0);
  load_screen(1);
  ScreenList[0].field_ctx = static_cast<FieldCtx*>(f_calloc(1, sizeof(FieldCtx)));
  ScreenList[0].field_records = static_cast<CrtFieldRec*>(f_calloc(1, sizeof(CrtFieldRec)));
  load_field_recs = nullptr;
  CanRlsMem[0] = 1;
  Cache[0] = 1;
  Cache[1] = 1;
  DynFlg[0] = DynFlg[1] = 1;
  ASSERT_EQ(open("MAIN", {0, 1}), 0);
  popup_focus_levels = 3;

  popups_close_all();
  EXPECT_EQ(PopUpCntr, 0);
  EXPECT_EQ(popup_focus_levels, 0);
  EXPECT_EQ(popup_page_saved[0], kPopupPageFree);
  EXPECT_EQ(popup_member_cnt[0], 0);
  EXPECT_EQ(popup_member_scrn[0][0], -1);
  EXPECT_EQ(Cache[0], 0);
  EXPECT_EQ(CanRlsMem[0], 0);
  EXPECT_EQ(tsw_dump(0), "");  // released
  EXPECT_EQ(disp_parts_edge_p[0], nullptr);
  EXPECT_EQ(tsw_list[1].switch_count, 1);  // kept: its Cache byte is set
  EXPECT_EQ(DynFlg[0], 0);
  EXPECT_EQ(DynFlg[1], 0);
  // Its lists were made current and then released.
  EXPECT_EQ(ScreenList[0].field_ctx, nullptr);
  EXPECT_EQ(ScreenList[0].field_records, nullptr);
  EXPECT_EQ(load_field_recs, nullptr);
  EXPECT_EQ(ScreenFlg[0], 0);
}

// Leaving a screen: with its Cache byte 0 its data is released, unless a
// popup opens over it (then it is kept until the popup level closes); with
// the Cache byte set it stays.
TEST_F(PopupStackTest, LeavingAScreenReleasesItsDataUnlessItStays) {
  load_screen(0);
  Cache[0] = 0;
  popup_target = 1;
  scrn_leave();
  EXPECT_EQ(Cache[0], 1);
  EXPECT_EQ(CanRlsMem[0], 1);
  EXPECT_EQ(DynFlg[0], 1);
  EXPECT_EQ(tsw_list[0].switch_count, 1);

  Cache[0] = 0;
  popup_target = 0;
  scrn_leave();
  EXPECT_EQ(DynFlg[0], 0);
  EXPECT_EQ(tsw_list[0].switches, nullptr);
  EXPECT_EQ(disp_parts_edge_p[0], nullptr);

  load_screen(0);
  Cache[0] = 1;
  scrn_leave();
  EXPECT_EQ(tsw_list[0].switch_count, 1);
  EXPECT_NE(disp_parts_edge_p[0], nullptr);
}

// Members of a screen with data fields: a word field, a field read through
// a call text and an input field with a key link, and one switched-attribute
// row on the word field.
std::string screen_def(const char* name) {
  return std::string("QV2 0\n5 0 1\nD1 ") + name + "\nD2 " + name +
         "DATA\n"
         "K1 0 2 NULL 0 BVAL[1] 0 1 -1 20 400 139 459 0\n";
}
constexpr char kFieldsCrt[] =
    "0 0 0 0 0 0 0 0 0 0 0 0 1 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    "F 0 10 20 0 7 0 WVAL[0] 2 1 0 0 0 0 0 NULL -1 0 0 0 0 0 48 16\n"
    "FF 0 10 40 0 7 0 rdpmc(9,202,1) 1 1 0 0 0 0 0 0 NULL -1 0 0 0 0 0 0 80 16\n"
    "FN 0 10 60 0 7 0 5 6 rdpmc(9,204,1) 1 1 0 0 0 0 9999 130 mm 1 0 NULL -1 0 0 0 0 0 0 80 "
    "16\n";
constexpr char kFieldsMcd[] = "0 0 1 1 0 0 0 0 0 0\nM2 WVAL[0] BVAL[0] -1 1\n";

// Each change to another screen loads its members and leaves it again; from
// the second change on the heap stays where the first left it.
TEST_F(PopupStackTest, ScreenChangesGiveBackWhatTheirLoadsTook) {
  ScreenWidth = 640;
  ScreenHeight = 480;
  install_container(ContainerBuilder()
                        .member("MAIN.DEF", screen_def("MAIN"))
                        .member("MAIN.CRT", kFieldsCrt)
                        .member("MAIN.MCD", kFieldsMcd)
                        .member("SUBA.DEF", screen_def("SUBA"))
                        .member("SUBA.CRT", kFieldsCrt)
                        .member("SUBA.MCD", kFieldsMcd)
                        .bytes());
  // Neither screen is kept in the memory cache.
  for (int i = 0; i < kScreens; ++i) Cache[i] = 0;
  const auto change = [](const char* name) {
    ASSERT_EQ(scrn_files_load(name, 0), 0) << tovi_sim::console_text();
    ASSERT_NE(key_limit[op_scrn], nullptr);
    scrn_leave();
    EXPECT_EQ(ScreenFlg[op_scrn], 0);
  };
  change("MAIN");
  const std::size_t level = tovi_sim::heap_used();
  for (int i = 1; i < 1000; ++i) {
    change(i % 2 != 0 ? "SUBA" : "MAIN");
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(tovi_sim::heap_used(), level);
}

std::vector<std::string> console_lines_from(std::size_t first) {
  std::vector<std::string> lines = tovi_sim::console_lines();
  return std::vector<std::string>(lines.begin() + static_cast<long>(first), lines.end());
}

// The dump of a run with no popup open: three levels of eleven -1 entries
// and an empty func_top; the screen's name when op_scrn is valid.
TEST_F(PopupStackTest, InconsistentBookkeepingWritesTheDumpAndStops) {
  std::snprintf(ent_CRT, sizeof ent_CRT, "MAIN");
  qvtest::in_child([] {
    op_scrn = 1;
    tovi_sim::start_task(1, [] { scrn_mem_release_report(); });
    tovi_sim::run_for(50);
    const std::uint8_t* d = QVRsvLong;
    EXPECT_EQ(d[0] | d[1] << 8, 1);
    EXPECT_EQ(d[2] | d[3] << 8, kScreens);
    EXPECT_EQ(d[4] | d[5] << 8, 4);  // open_sc_btm
    EXPECT_EQ(d[6] | d[7] << 8, 0);
    EXPECT_EQ(d[8], 1);
    for (int i = 18; i < 84; ++i) EXPECT_EQ(d[i], 0xFF) << i;  // 33 entries of -1
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d + 101)), "MAIN");
    EXPECT_EQ(d[135], 0);  // func_top empty
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d + 152)), "SUBA");
    EXPECT_EQ(d[169], 0xFF);
    const std::vector<std::string> lines = console_lines_from(2);
    ASSERT_GE(lines.size(), 15u);
    EXPECT_EQ(lines[0], "The memory of the screen data cannot be liberated.");
    EXPECT_EQ(lines[3], "Max_Op_Sc   : 4");
    EXPECT_EQ(lines[6], "op_scrn     : 1");
    EXPECT_EQ(lines[7], "0 : -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 ");
    EXPECT_EQ(lines[11], "ent_CRT     : MAIN");
    EXPECT_EQ(lines[13], "func_top    : ");
    EXPECT_EQ(lines[14], "op_scrn     : SUBA");
  });
}

TEST_F(PopupStackTest, AReleasableScreenWithoutDataIsInconsistent) {
  CanRlsMem[2] = 1;
  ASSERT_EQ(open("MAIN", {2}), 0);
  qvtest::in_child([] {
    tovi_sim::start_task(1, [] { popups_close_all(); });
    tovi_sim::run_for(50);
    EXPECT_NE(tovi_sim::console_text().find("The memory of the screen data cannot be liberated."),
              std::string::npos);
    EXPECT_EQ(QVRsvLong[8], 2);  // the screen found without its data
  });
}

}  // namespace
