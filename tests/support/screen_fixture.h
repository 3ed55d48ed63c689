// screen_fixture.h - per-screen tables for tests of the screen loaders and
// the screen tables: a few screens with their definition tables, switch rows,
// screen lists, names and cache bytes, all released again after the test.
//
// The panel is kept touched, so that the warning of a bad ".def" line (which
// waits for a touch or a key) returns at once.
#ifndef QV_TESTS_SUPPORT_SCREEN_FIXTURE_H
#define QV_TESTS_SUPPORT_SCREEN_FIXTURE_H

#include "base/archive_fixture.h"
#include "base/noact_table.h"
#include "datafunc/pmc_image.h"
#include "support/container_builder.h"
#include "support/screen_tables_reset.h"
#include "tovi_sim.h"

class ScreenTablesTest : public ArchiveTest {
 protected:
  static constexpr int kScreens = 4;
  static constexpr int kPmcAreaR = 5;

  void SetUp() override {
    ArchiveTest::SetUp();
    screen_tables_use(names_, cache_, kScreens);
    tovi_sim::touch(1, 1);
  }

  // A container of only "pmcinfo.txt" with the R area and the PMC image
  // over it, for switches whose signals are R bits.
  void pmc_image_use() {
    install_container(ContainerBuilder().member("pmcinfo.txt", "R 0 1999\n").bytes());
    CreatPMCAreaTable();
    CreatPMC_WorkArea();
    CreatPMC_DIOArea();
  }
  // Sets or clears an R bit and takes it into the PMC image.
  static void set_r(int address, int bit, bool on) {
    tovi_sim::pmc_set_bit(1, kPmcAreaR, static_cast<std::uint32_t>(address), bit, on);
    pmc_range_snapshot(get_pmc_area_table(), get_pmc_area_count());
  }

  void TearDown() override {
    screen_tables_release();
    ArchiveTest::TearDown();
  }

  std::uint8_t cache_[kScreens];
  char names_[kScreens][kScreenNameSize];
};

#endif
