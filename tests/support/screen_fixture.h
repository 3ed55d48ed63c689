// screen_fixture.h - per-screen tables for tests of the screen loaders and
// the screen tables: a few screens with their definition tables, switch rows,
// screen lists, names and cache bytes, all released again after the test.
//
// The panel is kept touched, so that the warning of a bad ".def" line (which
// waits for a touch or a key) returns at once.
#ifndef QV_TESTS_SUPPORT_SCREEN_FIXTURE_H
#define QV_TESTS_SUPPORT_SCREEN_FIXTURE_H

#include <cstring>
#include <string>

#include "base/archive_fixture.h"
#include "base/def_reader.h"
#include "base/def_tables.h"
#include "base/graphics.h"
#include "base/noact_table.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/startup_config.h"
#include "base/upper_services.h"
#include "executor/screen_tables.h"
#include "tovi.h"

class ScreenTablesTest : public ArchiveTest {
 protected:
  static constexpr int kScreens = 4;

  void SetUp() override {
    ArchiveTest::SetUp();
    ScreenRow = 30;
    ScreenCol = 80;
    Max_Op_Sc = kScreens;
    op_scrn = 0;
    std::memset(cache_, 0, sizeof cache_);
    std::memset(names_, 0, sizeof names_);
    Cache = cache_;
    scrn_name = names_;
    open_sc_btm = 0;
    alloc_def_tables(kScreens);
    tsw_list = static_cast<TswListRow*>(f_calloc(kScreens, sizeof(TswListRow)));
    ScreenList = static_cast<ScreenListRow*>(f_calloc(kScreens, sizeof(ScreenListRow)));
    DynFlg = static_cast<std::uint8_t*>(f_calloc(kScreens, 1));
    ScreenFlg = static_cast<std::int32_t*>(f_calloc(kScreens, sizeof(std::int32_t)));
    fld_tables_alloc(kScreens);
    def_header_init();
    popup_stack_reset();
    tovi_sim::touch(1, 1);
  }

  void TearDown() override {
    for (op_scrn = 0; op_scrn < kScreens; ++op_scrn) {
      tsw_list_release();
      noact_scrn_free(op_scrn);
      f_free(disp_parts_edge_p[op_scrn]);
    }
    op_scrn = 0;
    noacttbl_reset();
    popup_stack_reset();
    void** tables[] = {
        reinterpret_cast<void**>(&def_flag),        reinterpret_cast<void**>(&screen_tbl),
        reinterpret_cast<void**>(&disp_parts_list), reinterpret_cast<void**>(&field_attr_list),
        reinterpret_cast<void**>(&field_str_list),  reinterpret_cast<void**>(&disp_parts_edge_p),
        reinterpret_cast<void**>(&sw_time),         reinterpret_cast<void**>(&FldStrBitLst),
        reinterpret_cast<void**>(&FldAtrBitLst),    reinterpret_cast<void**>(&DspPrtBitLst),
        reinterpret_cast<void**>(&DspPrtCrdLst),    reinterpret_cast<void**>(&PrtCrdLst),
        reinterpret_cast<void**>(&PrtSCmdLst),      reinterpret_cast<void**>(&McdFlg),
        reinterpret_cast<void**>(&prop_chg_crt),    reinterpret_cast<void**>(&prop_chg_prt),
        reinterpret_cast<void**>(&gpropchg_tbl),    reinterpret_cast<void**>(&gconvscrnno_tbl),
        reinterpret_cast<void**>(&tsw_list),        reinterpret_cast<void**>(&ScreenList),
        reinterpret_cast<void**>(&def_scrn_header), reinterpret_cast<void**>(&DynFlg),
        reinterpret_cast<void**>(&ScreenFlg),       reinterpret_cast<void**>(&fld_tsw_idx),
        reinterpret_cast<void**>(&fld_focus),       reinterpret_cast<void**>(&CanRlsMem)};
    for (void** t : tables) {
      f_free(*t);
      *t = nullptr;
    }
    Cache = nullptr;
    scrn_name = nullptr;
    open_sc_btm = 0;
    Max_Op_Sc = 0;
    ArchiveTest::TearDown();
  }

  // No popup open, no image kept, the video pages free.
  static void popup_stack_reset() {
    for (int level = 0; level < kPopupLevels; ++level) {
      for (PopupImageSlot& slot : popup_levels[level].slots) {
        if (slot.image != nullptr) f_free(slot.image);
      }
      popup_levels[level] = PopupLevel{};
      popup_member_cnt[level] = 0;
      for (std::int16_t& m : popup_member_scrn[level]) m = -1;
      popup_page_saved[level] = kPopupPageFree;
    }
    PopUpCntr = 0;
    func_top = nullptr;
    popup_closed_set(0);
  }

  // Empties the no-action table (a test that reads "NOACTTBL.INF" fills it).
  static void noacttbl_reset() {
    install_container(ContainerBuilder().member("X", "").bytes());
    noacttbl_read();
  }

  std::uint8_t cache_[kScreens];
  char names_[kScreens][kScreenNameSize];
};

#endif
