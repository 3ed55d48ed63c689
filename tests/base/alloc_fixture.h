// alloc_fixture.h - a fresh simulated controller for the tests of checked
// allocation, and a pending mruby error ("RuntimeError: Out of memory") with
// the status record of the scripts for those of the script error check.
#ifndef QV_TESTS_BASE_ALLOC_FIXTURE_H
#define QV_TESTS_BASE_ALLOC_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>

#include "base/script_status.h"
#include "tovi_sim.h"

class AllocTest : public ::testing::Test {
 protected:
  void SetUp() override { tovi_sim::reset(); }
  void TearDown() override { tovi_sim::reset(); }
};

class ScriptErrorTest : public AllocTest {
 protected:
  void SetUp() override {
    AllocTest::SetUp();
    parm_ = {};
    parm_.script_number = -1;
    drmTimerSetting.pComParm = &parm_;
    std::memset(message_, 0, sizeof message_);
    std::strcpy(message_, "RuntimeError: Out of memory\n");
    mrubyExceptionMsg = message_;
  }
  void TearDown() override {
    drmTimerSetting.pComParm = nullptr;
    mrubyExceptionMsg = nullptr;
    AllocTest::TearDown();
  }
  inline static ComParm parm_;
  inline static char message_[kMrubyExceptionMsgSize];
};

#endif
