// loop_fixture.h - screen groups run by the screen operation loop on task 1:
// a container with the PMC ranges, "SCREEN.INF" and each screen's ".def"
// member, plus an empty ".crt" and ".mcd" member per screen so that the
// group set-up loads every screen as it would at power-on. Member names are
// stored in capitals, as the packer stores them.
#ifndef QV_TESTS_SUPPORT_LOOP_FIXTURE_H
#define QV_TESTS_SUPPORT_LOOP_FIXTURE_H

#include <atomic>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "base/env_settings.h"
#include "base/helpers.h"
#include "base/screen_group_rows.h"
#include "base/text_conv.h"
#include "datafunc/pmc_image.h"
#include "datafunc/var_names.h"
#include "executor/group_run_internal.h"
#include "executor/power_on_words_internal.h"
#include "executor/screen_loop_internal.h"
#include "executor/screen_tables_internal.h"
#include "executor/touch_input_internal.h"
#include "executor/touch_ring_internal.h"
#include "loaders/def_reader.h"
#include "loaders/screen_groups.h"
#include "support/screen_fixture.h"

class ScreenLoopFixture : public ScreenTablesTest {
 protected:
  // A ".crt" member with an empty header (no records) and an ".mcd" member
  // without parts.
  static constexpr char kEmptyCrt[] =
      "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  static constexpr char kEmptyMcd[] = "0 0 0 0 0 0 0 0 0\n";

  struct Screen {
    const char* name;
    const char* def;  // the ".def" member's text
  };

  // A further member of the container, such as the items of a list box.
  struct Member {
    const char* name;
    const char* text;
  };

  // Installs the container and reads the screen groups and every screen's
  // ".def" member, as power-on does before the first group runs.
  void load_screens(const char* pmc_info, const char* screen_inf,
                    std::initializer_list<Screen> screens,
                    std::initializer_list<Member> members = {}) {
    tovi_sim::release();
    // The background task is ready, so the loop shows no error box for it.
    Back1Stat.status = kBack1Ready;
    QVOutside_MajorVer = 2;
    QVOutside_MinorVer = 7;
    ContainerBuilder container;
    container.member("pmcinfo.txt", pmc_info).member("SCREEN.INF", screen_inf);
    for (const Screen& s : screens) {
      const std::string name = s.name;
      container.member(name + ".DEF", s.def)
          .member(name + ".CRT", kEmptyCrt)
          .member(name + ".MCD", kEmptyMcd);
    }
    for (const Member& m : members) container.member(m.name, m.text);
    install_container(container.bytes());
    CreatPMCAreaTable();
    CreatPMC_WorkArea();
    CreatPMC_DIOArea();
    ASSERT_EQ(screen_inf_read(), 0);
    SWwatch = watch_;
    set_swwatch_addr(watch_, kScreens, &op_scrn);
    for (const Screen& s : screens) {
      op_scrn = scrn_name_index(s.name);
      ASSERT_GE(op_scrn, 0) << s.name;
      ASSERT_EQ(intdefmk((std::string(s.name) + ".def").c_str()), 0);
    }
    ASSERT_TRUE(tovi_sim::set_touch_ring(&drmTplQue));
  }

  void TearDown() override {
    // No touch stays in the ring for the tests that follow.
    tovi_sim::set_touch_ring(nullptr);
    touch_ring_empty();
    set_swwatch_addr(nullptr, 0, nullptr);
    SWwatch = nullptr;  // the fixture's own bytes
    touch_input_reset();
    text_conv_reset();
    Back1Stat.status = 0;
    ScreenTablesTest::TearDown();
  }

  // Starts the loop on a group on task 1; *exit gets its code when it ends.
  static void start_loop(const char* group, std::shared_ptr<std::atomic<int>> exit) {
    static char name[kGroupNameSize];
    copy_text(name, sizeof name, group);
    copy_text(base_grp_name, sizeof base_grp_name, group);
    tovi_sim::start_task(1, [exit] { *exit = intfunc(name); });
  }

  static int watch_byte(int screen, int watch) { return SWwatch[screen * kSwWatchBytes + watch]; }

  std::uint8_t watch_[kScreens * kSwWatchBytes] = {};
};

#endif
