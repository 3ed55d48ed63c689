// datafunc_fixture.h - a fresh simulated controller, closed container
// channels and the controller data functions back to their power-on state.
#ifndef QV_TESTS_DATAFUNC_DATAFUNC_FIXTURE_H
#define QV_TESTS_DATAFUNC_DATAFUNC_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/archive_fixture.h"
#include "base/error_box.h"
#include "base/mdi_keys.h"
#include "datafunc/call_text.h"
#include "datafunc/pmc_image.h"
#include "datafunc/reader_frame.h"
#include "datafunc/var_names.h"
#include "support/in_child.h"
#include "tovi_sim.h"

class DataFuncTest : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    reset_datafunc();
  }
  void TearDown() override {
    reset_datafunc();
    ArchiveTest::TearDown();
  }

  static void reset_datafunc() {
    qvfunc_err_flag = 0;
    errbox_lines = {};
    cncscrn_request = 0;
    text_layout_flags = 0;  // the readers set it; only the field refresh clears it
    blink_state0 = 0;
    free_var_buffers();
    set_swwatch_addr(nullptr, 0, nullptr);
  }

  // Builds the area table, the work area and the image from the simulated
  // PMC and the installed container.
  static void build_image() {
    CreatPMCAreaTable();
    CreatPMC_WorkArea();
    CreatPMC_DIOArea();
  }

  // The error-box lines shown so far (the box prints them on the console).
  static std::vector<std::string> shown() { return tovi_sim::console_lines(); }

  static std::vector<tovi_sim::PmcWrite> writes() { return tovi_sim::pmc_write_log(); }
};

// Area codes used by the tests.
constexpr int kAreaG = 0;
constexpr int kAreaF = 1;
constexpr int kAreaX = 3;
constexpr int kAreaR = 5;
constexpr int kAreaD = 9;

#endif
