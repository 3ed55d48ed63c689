// var_names_fixture.h - the PMC image of the tests of the variable names
// (X0-127, R0-99 and D0-99), its bytes by area and address, the stop screen
// of a name that cannot be resolved, and the screen names of the start-up
// members whose signals are resolved.
#ifndef QV_TESTS_DATAFUNC_VAR_NAMES_FIXTURE_H
#define QV_TESTS_DATAFUNC_VAR_NAMES_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "base/screen_index.h"
#include "base/signals.h"
#include "base/startup_config.h"
#include "base/text_conv.h"
#include "datafunc/pmc_image.h"
#include "datafunc/var_names.h"
#include "datafunc_fixture.h"
#include "support/in_child.h"
#include "tovi_sim.h"

class VarNamesTest : public DataFuncTest {
 protected:
  // The image mirrors X0-127, R0-99 and D0-99.
  static void standard_image() {
    install_container(
        ContainerBuilder().member("PMCINFO.TXT", "X 0 127\nR 0 99\nD 0 99\n").bytes());
    build_image();
  }
  static std::uint8_t* image_at(int area, int address) {
    std::uint8_t* p = nullptr;
    pmc_image_ptr(static_cast<std::int16_t>(area), static_cast<std::uint16_t>(address), &p);
    return p;
  }
  // Runs a resolve that must stop the runtime and returns the console.
  static void expect_stop(const std::string& name, const std::string& text) {
    qvtest::in_child([name, text] {
      tovi_sim::start_task(1, [name] {
        SignalLocation loc;
        if (name.find("PC_W") != std::string::npos) {
          resolve_word_var(name.c_str(), &loc);
        } else if (name.find("PC_L") != std::string::npos) {
          resolve_long_var(name.c_str(), &loc);
        } else {
          resolve_byte_var(name.c_str(), &loc);
        }
      });
      tovi_sim::run_until(
          [] { return tovi_sim::console_text().find("Touch any place") != std::string::npos; },
          2000);
      EXPECT_EQ(tovi_sim::console_text().rfind(text + "\n", 0), 0u) << tovi_sim::console_text();
    });
  }
};

// Four screens named nothing yet, for data of version 2.7.
class StartupSignalsTest : public VarNamesTest {
 protected:
  void SetUp() override {
    VarNamesTest::SetUp();
    std::memset(names_, 0, sizeof names_);
    scrn_name = names_;
    Max_Op_Sc = 4;
    open_sc_btm = 0;
    QVOutside_MajorVer = 2;
    QVOutside_MinorVer = 7;
  }
  void TearDown() override {
    scrn_name = nullptr;  // the names are the fixture's own
    screen_index_reset();
    startup_config_reset();
    text_conv_reset();
    VarNamesTest::TearDown();
  }
  char names_[4][kScreenNameSize];
};

#endif
