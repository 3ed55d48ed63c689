// script_fixture.h - a fresh simulated controller with macro variables, the
// work block and status record of task index 0, test FuncList rows and the
// scripting state back at its power-on values after each case.
#ifndef QV_TESTS_SCRIPT_SCRIPT_FIXTURE_H
#define QV_TESTS_SCRIPT_SCRIPT_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/archive_fixture.h"
#include "base/error_box.h"
#include "base/func_link.h"
#include "base/script_status.h"
#include "base/sram.h"
#include "script/bytecode.h"
#include "script/msgbox.h"
#include "script/script_data.h"
#include "script/script_values.h"
#include "tools/qvscript.h"
#include "tovi_sim.h"

class ScriptTest : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    reset_scripts();
    tovi_sim::cnc_set_macro_numbers(0, {{1, 33}, {100, 199}, {500, 999}});
    work_ = {};
    parm_ = {};
    parm_.script_number = -1;
    script_work_set(&work_, 0);
    drmTimerSetting.pComParm = &parm_;
    qvs_stack_alloc(0);
    // The scratch system variable is process-wide: start every case from 0.
    script_var_write(990000099, 0.0, 0);
  }
  void TearDown() override {
    reset_scripts();
    ArchiveTest::TearDown();
  }

  static void reset_scripts() {
    for (int t = 0; t < kScriptTaskIndexes; ++t) {
      script_work_set(nullptr, t);
      qvs_stack_set_depth(0, t);
      script_current_number_set(0, t);
    }
    drmTimerSetting.pComParm = nullptr;
    funclist_tbl = nullptr;
    funclist_count = 0;
    script_result_value = 0.0;
    script_var_error = 0;
    Qvprmcntl[kQvprmStartupTrace] = 0;
    set_field_input_char(0);
    set_field_input_short(0);
    set_field_input_long(0);
    set_field_input_uchar(0);
    set_field_input_ushort(0);
    set_field_input_ulong(0);
    set_field_input_double(0.0);
    msgbox_answer_set(0);
    script_strings_clear(0);
    errbox_lines = {};
  }

  // Assembles the program, installs it as script number in "QVScript.Dat"
  // and clears the console.
  static void install_script(const std::string& program, int number = 7) {
    std::vector<std::uint8_t> code;
    std::string error;
    ASSERT_TRUE(qvscript::assemble(program, &code, &error)) << error;
    install_member(qvscript::build_member({{static_cast<std::uint16_t>(number), code}}));
  }
  static void install_member(const std::vector<std::uint8_t>& member) {
    install_container(ContainerBuilder().member("QVSCRIPT.DAT", member).bytes());
    tovi_sim::console_clear();
  }

  // The error-box lines shown so far (the box prints them on the console).
  static std::vector<std::string> shown() { return tovi_sim::console_lines(); }

  static double var(std::uint32_t number) {
    double v = 0.0;
    script_var_read(number, &v, 0);
    return v;
  }

  ScriptWork work_{};
  ComParm parm_{};
};

#endif
