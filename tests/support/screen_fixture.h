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
#include "support/screen_tables_reset.h"

class ScreenTablesTest : public ArchiveTest {
 protected:
  static constexpr int kScreens = 4;

  void SetUp() override {
    ArchiveTest::SetUp();
    screen_tables_use(names_, cache_, kScreens);
    tovi_sim::touch(1, 1);
  }

  void TearDown() override {
    screen_tables_release();
    ArchiveTest::TearDown();
  }

  std::uint8_t cache_[kScreens];
  char names_[kScreens][kScreenNameSize];
};

#endif
