// var_names_upper_test.cpp - a PMC name outside the image stops the runtime on
// the executor's stop screen with its text; the signals of "Screen.inf" act
// on real PMC bits: the display, focus-word and ready signals of a screen
// group, read by the loaders into the executor's screen tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/screen_group_rows.h"
#include "base/screen_index.h"
#include "base/startup_config.h"
#include "base/text_conv.h"
#include "datafunc/var_names_fixture.h"
#include "executor/screen_tables_internal.h"
#include "loaders/screen_groups.h"

namespace {

struct StopCase {
  const char* name;
  const char* text;
};

class PmcNameStopTest : public VarNamesTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(PmcNameStopTest, NameOutsideTheImageStopsTheRuntime) {
  standard_image();
  expect_stop(GetParam().name, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PmcNameStopTest,
    ::testing::Values(StopCase{"PC_BQ[0]", "PMC type error. : PC_BQ[0]"},  // no such letter
                      StopCase{"PC_BG[0]", "PMC type error. : PC_BG[0]"},  // not mirrored
                      StopCase{"PC_Bx[200]", "PMC number error. : PC_BX[200]"},
                      StopCase{"PC_BR[-1]", "PMC number error. : PC_BR[-1]"},
                      StopCase{"PC_WD[99]", "PMC number error. : PC_WD[99]"},  // half a word
                      StopCase{"PC_LR[97]", "PMC number error. : PC_LR[97]"},
                      StopCase{"PC_Wd[0]", "PMC type error. : PC_Wd[0]"},  // words: upper only
                      StopCase{"1PC_BX[500]", "PMC number error. : 1PC_BX[500]"},
                      StopCase{"1PC_WD[9999]", "PMC number error. : 1PC_WD[9999]"},
                      StopCase{"1PC_BA[250]", "PMC number error. : 1PC_BA[250]"},
                      StopCase{"2PC_BX[0]", "PMC type error. : 2PC_BX[0]"},  // no unit 2
                      StopCase{"1PC_BX[70000]", "PMC number error. : 1PC_BX[70000]"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The executor's screen tables released too (the groups' screens are
// registered in them).
class ScreenGroupSignalsTest : public StartupSignalsTest {
 protected:
  void TearDown() override {
    screen_tables_reset();
    StartupSignalsTest::TearDown();
  }
};

TEST_F(ScreenGroupSignalsTest, ScreenGroupSignalsAreRealPmcBits) {
  tovi_sim::pmc_set_byte(1, kAreaR, 20, 0xFF);
  install_container(ContainerBuilder()
                        .member("PMCINFO.TXT", "R 0 99\n")
                        .member("SCREEN.INF",
                                "1\n"
                                "MAIN PC_BR[20] 1 PC_BR[30]\n"
                                "1\n"
                                "MAIN.crt 0 0\n"
                                "MAIN 1PC_BR[40] 2 0 0 0 0 0 0 0 0 0 0 1 2 3 4 5\n")
                        .bytes());
  build_image();
  ASSERT_EQ(screen_inf_read(), 0);
  const ScreenGroup& g = screen_grp_tbl[0];
  EXPECT_EQ(g.display.kind, kVarMemory);
  EXPECT_EQ(g.display.location.mem, image_at(kAreaR, 20));
  EXPECT_EQ(g.focus_word.kind, kVarMemory);
  EXPECT_EQ(g.ready.kind, kVarPmc);
  EXPECT_EQ(g.ready.location.pmc, pmc_addr_pack(1005, 40));
  // The display bit is reset when the member is read: one write.
  EXPECT_EQ(tovi_sim::pmc_get_byte(1, kAreaR, 20), 0xFD);
  ASSERT_EQ(writes().size(), 1u);
  EXPECT_EQ(writes()[0].value, 0xFDu);
}

}  // namespace
