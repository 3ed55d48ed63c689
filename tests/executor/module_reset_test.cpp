// The resets of the modules that hold global state: each module's state,
// changed through its own functions, is back at its power-on state after the
// module's reset, as the test fixtures rely on.
#include <gtest/gtest.h>

#include <functional>

#include "base/archive.h"
#include "base/container_index.h"
#include "base/focus_records.h"
#include "base/loop_records.h"
#include "base/memfile.h"
#include "base/noact_lists.h"
#include "base/noact_table.h"
#include "base/screen_group_rows.h"
#include "base/screen_lists.h"
#include "base/sram.h"
#include "base/startup_config.h"
#include "datafunc/pmc_image.h"
#include "executor/cursor_focus_internal.h"
#include "executor/popup_draw_internal.h"
#include "executor/screen_events_internal.h"
#include "executor/screen_tables_internal.h"
#include "loaders/def_reader.h"
#include "loaders/screen_groups.h"
#include "support/screen_fixture.h"

namespace {

// A module's state changed (dirty), the module's reset, and whether its
// state is what power-on starts from.
struct ResetCase {
  const char* module;
  // An ASSERT that fails inside this lambda leaves only the lambda, so check_resets still goes on
  // to at_power_on with whatever state was reached by then.
  std::function<void()> dirty;
  std::function<void()> reset;
  // Called twice, before and after the reset. It joins several conditions with &&, so one changed
  // part is enough for the first call to give false, while the second call needs all of them back
  // at once.
  std::function<bool()> at_power_on;
};

// Runs one case as change, check, reset, check. The first check shows that dirty really moved the
// state; without it a reset that does nothing could pass.
void check_resets(const ResetCase& c) {
  SCOPED_TRACE(c.module);
  c.dirty();
  // A failure here returns from check_resets before the reset has run. The calling loop still goes
  // on to its own clean-up, so the next case does not inherit this one's state.
  ASSERT_FALSE(c.at_power_on()) << "the case changes nothing";
  c.reset();
  EXPECT_TRUE(c.at_power_on());
}

// Hands back the result of archive_read, not the byte, which is dropped. The archive case compares
// it with 0, the answer it expects from a channel that has been reset.
std::uint8_t read_byte(int channel) {
  std::uint8_t b = 0;
  return static_cast<std::uint8_t>(archive_read(&b, 1, channel));
}

class ModuleResetTest : public ScreenTablesTest {};

// The container layer: each case installs the members it reads, and the
// simulated controller is fresh again after it.
TEST_F(ModuleResetTest, ContainerModulesComeBackToPowerOn) {
  const ResetCase cases[] = {
      {"archive",
       [] {
         install_container(ContainerBuilder().member("A.TXT", "abc\n").bytes());
         ASSERT_EQ(archive_open_member(ZelDatFile, "A.TXT", 1), kArchiveOk);
       },
       archive_reset, [] { return read_byte(1) == 0 && archive_member_size(1) == 0; }},
      {"memfile",
       [] {
         install_container(ContainerBuilder().member("A.TXT", "one\ntwo\n").bytes());
         ASSERT_EQ(memfile_open_counted("A.TXT", "r"), 1);
         char line[kMemberLineSize];
         ASSERT_NE(memfile_gets(line, kMemberLineSize), nullptr);
         // The member is closed before the first check, so the case holds only if the line count
         // of 1 outlives the close and is left for memfile_reset to clear.
         memfile_close();
       },
       memfile_reset, [] { return memfile_line_count(1) == 0; }},
      {"container index",
       [] {
         install_container(ContainerBuilder()
                               .member("SCREEN2.INF", "1\nMAIN 1\n")
                               .member("MAIN.TXT", "x")
                               .bytes());
         // Set by hand, because the reset must bring this word back to 0 along with the index
         // pointer and its count.
         Qvprmcntl[kQvprmNoCache] = 1;
         ASSERT_EQ(call_aux_from_init(), 0);
       },
       container_index_reset,
       [] {
         return container_index == nullptr && container_index_count == 0 &&
                Qvprmcntl[kQvprmNoCache] == 0;
       }},
      {"PMC image",
       [] {
         install_container(ContainerBuilder().member("pmcinfo.txt", "R 0 99\n").bytes());
         CreatPMCAreaTable();
         CreatPMC_WorkArea();
         CreatPMC_DIOArea();
       },
       pmc_image_reset,
       [] {
         return get_pmc_area_table() == nullptr && get_pmc_area_count() == 0 &&
                get_pmc_dio_area() == nullptr;
       }},
      {"no-action table",
       [] {
         install_container(
             ContainerBuilder().member("NOACTTBL.INF", "2 1\n5 4 0 0\n-9 100 0 1\n").bytes());
         ASSERT_EQ(noacttbl_read(), 0);
       },
       noact_table_reset,
       [] {
         // The && reaches noact_slot_dynamic(1) only once the count is 0 and both pointers are
         // null, so that call must answer 0 for a slot with no table behind it.
         return noact_tbl.slot_count == 0 && noact_tbl.state == nullptr &&
                noact_tbl.table == nullptr && noact_slot_dynamic(1) == 0;
       }},
      {"screen groups",
       [] {
         install_container(ContainerBuilder()
                               .member("SCREEN.INF", "1\nMAIN NULL 0 NULL\n1\nMAIN.crt 0 0\n")
                               .bytes());
         ASSERT_EQ(screen_inf_read(), 0);
       },
       screen_group_rows_reset,
       [] {
         return screen_grp_cnt == 0 && screen_grp_tbl == nullptr && screen_grp_work == nullptr;
       }},
  };
  for (const ResetCase& c : cases) {
    check_resets(c);
    // Takes away the container this case installed, also after a failed check, so the next case
    // sees only its own members.
    reset_container_layer();
  }
}

// The screen tables: each case runs on fresh tables of kScreens screens.
TEST_F(ModuleResetTest, ScreenModulesComeBackToPowerOn) {
  const ResetCase cases[] = {
      {"popup stack",
       [] {
         // The name must land at index 0, because the members array below refers to the screen by
         // that number.
         ASSERT_EQ(scrn_name_register("MAIN"), 0);
         const std::int16_t members[] = {0};
         ASSERT_EQ(popup_open("MAIN", members, 1, 0, 0, 10, 10), 0);
         ASSERT_EQ(popup_open("MAIN", members, 1, 0, 0, 10, 10), 0);
         // Two opens against one close, so the reset meets both a stack still in use and what a
         // close leaves behind.
         ASSERT_EQ(popup_close_top("POP"), 0);
       },
       popup_stack_reset,
       [] {
         bool levels_empty = true;
         for (int level = 0; level < kPopupLevels; ++level) {
           // An empty member slot holds -1, not 0, since 0 is a real screen index (MAIN has it in
           // this case). Filling the arrays with zeros would therefore not restore the power-on
           // state.
           levels_empty = levels_empty && popup_member_cnt[level] == 0 &&
                          popup_member_scrn[level][0] == -1 && popup_levels[level].name[0] == '\0';
         }
         return levels_empty && PopUpCntr == 0 && popup_closed_get() == 0 && func_top == nullptr &&
                popup_page_saved[0] == kPopupPageNone;
       }},
      {"loop records",
       [] {
         popup_closed_set(1);
         touch_poll.mode = kTouchPollIdle;
         focus_flags = kFocusRequest;
       },
       loop_records_reset,
       [] {
         // The four values start at 1 so that popup_rect has to write the zeros itself. The OR
         // below is 0 only if all four are: 0, 0, 1, 0 would give 1 and fail.
         std::int16_t x = 1, y = 1, width = 1, height = 1;
         popup_rect(0, &x, &y, &width, &height);
         return popup_closed_get() == 0 && touch_poll.mode == kTouchPollArm && focus_flags == 0 &&
                DynFlg == nullptr && (x | y | width | height) == 0;
       }},
      {"focus records",
       [] {
         cur_group_set("MAIN", 1);
         focus_held = 1;
       },
       focus_records_reset,
       [] {
         return cursor_group_name()[0] == '\0' && focus_held == 0 && fld_tsw_idx == nullptr &&
                fld_focus == nullptr;
       }},
      {"screen events",
       [] {
         install_container(ContainerBuilder()
                               .member("pmcinfo.txt", "R 0 1999\n")
                               .member("SCREEN.INF", "1\nMAIN NULL 0 PC_BR[300]\n1\nMAIN.crt 0 0\n")
                               .bytes());
         CreatPMCAreaTable();
         CreatPMC_WorkArea();
         CreatPMC_DIOArea();
         ASSERT_EQ(screen_inf_read(), 0);
         // The group's row names PC_BR[300], so the PMC areas and the group table are built first.
         // The two calls after this one take no group name and work on the word selected here.
         focus_word_select("MAIN");
         focus_word_set(3);
         focus_word_done();
       },
       screen_events_reset,
       [] {
         const FocusWordState& fw = focus_word_state;
         return fw.kind == 0 && fw.number == 0 && fw.value == 0 && fw.done_tick == 0 &&
                fw.level_count == 0;
       }},
      {"screen names",
       [] {
         // The tables as power-on allocates them, in place of the fixture's.
         scrn_name = static_cast<char(*)[kScreenNameSize]>(f_calloc(kScreens, kScreenNameSize));
         // One byte a screen, from the same allocator as the names. The reset must leave Cache
         // null, and the loop below puts the fixture's own array back afterwards.
         Cache = static_cast<std::uint8_t*>(f_calloc(kScreens, 1));
         ASSERT_EQ(scrn_name_register("MAIN"), 0);
       },
       screen_index_reset,
       [] {
         // Both lookups run after the reset, so they must report an unknown name as -1 and a
         // missing row as null even with no name table in place.
         return scrn_name_index("MAIN") == -1 && scrn_name_at(0) == nullptr && Cache == nullptr;
       }},
      {"screen headers", [] { ASSERT_EQ(def_header_init(), 0); }, def_reader_reset,
       [] { return def_scrn_header == nullptr; }},
      {"startup configuration",
       [] {
         install_container(ContainerBuilder().member("SCREEN2.INF", "2\nMAIN 1\nPOP 0\n").bytes());
         ASSERT_EQ(screen2_inf_read(), 0);
       },
       startup_config_reset,
       [] { return screen2_find("MAIN") == nullptr && screen2_cnt == 0 && Max_Op_Sc == 0; }},
  };
  for (const ResetCase& c : cases) {
    check_resets(c);
    screen_tables_release();
    reset_container_layer();
    // Comes last, after the release: a case may have replaced the name and cache tables or left
    // them null, and the next one needs the fixture's tables of kScreens entries to register its
    // names in.
    screen_tables_use(names_, cache_, kScreens);
  }
}

}  // namespace
