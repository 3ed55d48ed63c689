// The Wrp script modules of the platform's services on the runtime's
// interpreter states: tables of Ruby cases (modules/*.rb, picked by name)
// comparing the inspect text of each result, the platform calls it made and,
// on the second interpreter, the ComParm record of a failure; the method
// lists against module_methods.txt; file names that try to leave their
// drive's folder.
#include <gtest/gtest.h>
#include <mruby.h>
#include <mruby/string.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/drive_files.h"
#include "base/script_status.h"
#include "base/text_message_rows.h"
#include "executor/task_entry.h"
#include "parts/text_message_internal.h"
#include "script/modules/file_api.h"
#include "script/modules/module_util.h"
#include "script/runners.h"
#include "script/script_api.h"
#include "support/console_printed.h"
#include "tools/subprocess.h"
#include "tovi.h"
#include "tovi_sim.h"
#include "test_paths.h"

namespace fs = std::filesystem;

namespace {

// The bytes are taken raw, in binary mode, since the image is compiled code and not text. A file
// that cannot be opened gives an empty vector instead of an error, which is why check() asserts
// that the image is not empty before it runs anything.
std::vector<std::uint8_t> case_image(const std::string& file) {
  std::ifstream in(std::string(QV_MODULE_CASES) + "/" + file + ".mrb", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The case a run picks (QvTest.pick).
std::string picked;
// Registered as QvTest.pick on the interpreters, this is how one image holds many cases: the
// script asks for the name and runs the matching one. The string is built from the global at the
// moment of the call, so picked must be set before run_mruby_image, and the script gets its own
// copy.
mrb_value qvtest_pick(mrb_state* mrb, mrb_value) { return mrb_str_new_cstr(mrb, picked.c_str()); }

// The platform calls of the ring after `mark`, output and clock reads left
// out, a run of one name counted once.
std::vector<std::string> calls_since(std::size_t mark) {
  // The list is a snapshot taken now, and mark is the size of an earlier snapshot, so the entries
  // from mark on are the calls made in between. That holds only while the log still grows at its
  // end; check() guards this with its limit on mark.
  const std::vector<std::string> calls = tovi_sim::last_calls();
  std::vector<std::string> names;
  for (std::size_t i = mark; i < calls.size(); ++i) {
    // A log line is a prefix, a space and the call's name, and the name is what follows the first
    // space. For a line without a space find gives npos, and npos + 1 wraps to 0, so the whole
    // line is taken as the name.
    const std::string name = calls[i].substr(calls[i].find(' ') + 1);
    // The skip comes before the comparison with the last name, so output or a clock read between
    // two equal calls does not split their run: A, f_clock, A gives just A.
    if (name == "f_printf" || name == "f_clock") continue;
    // Only neighbours are merged, so the order of different calls stays visible: A, A, B, A
    // becomes A, B, A. A case table therefore cannot tell one call from several in a row; tests
    // that need the number of calls count the raw log lines or place a fault on the n-th call.
    if (names.empty() || names.back() != name) names.push_back(name);
  }
  // An empty result is meaningful too: it is how a case states that a method answered without
  // reaching the platform, as in the rows whose calls are {}.
  return names;
}

// The named list read reports `count` records, more than it filled.
std::function<void()> claim(const char* call, std::int32_t count) {
  // Nothing is armed here. The returned function runs as a case's setup, after prepare() has reset
  // the simulator. It keeps the pointer and not a copy of the name, so call has to be a string
  // that outlives the case, such as a literal.
  return [call, count] { tovi_sim::inject_claimed_count(call, count); };
}

// Like claim(), this hands back a step to run later, so a table can be written before any
// simulator state exists. The fields of CallFault that are not set here, skip among them, keep
// their defaults; cases that want a later call to fail fill in the struct themselves.
std::function<void()> fault(const char* call, std::int16_t code) {
  return [call, code] {
    tovi_sim::CallFault f;
    f.call = call;
    f.code = code;
    tovi_sim::inject_call_fault(f);
  };
}

// One Ruby case: its file and name, the inspect text of its result, the
// platform calls it makes; run on interpreter index 1 when it fails, with
// the record it must leave (API number and code).
struct ModuleCase {
  // The name of the compiled image without its folder and its .mrb ending, both of which
  // case_image() adds. Several cases share one image and are told apart by name.
  const char* file;
  // The value QvTest.pick returns. The same name may stand in several rows with another setup, so
  // one Ruby case is checked both for success and for a failing platform call.
  const char* name;
  // The exact line the script prints, without its final newline, which check() appends. An
  // exception that the script catches shows up here as its class name, for instance TypeError.
  std::string inspect;
  // What calls_since() must give: names in order, neighbouring repeats merged, f_printf and
  // f_clock left out. An empty list requires that no other platform call was made.
  std::vector<std::string> calls;
  // Runs after prepare() and before the mark in the call log is taken, so it can change the fresh
  // controller or arm a fault, and platform calls it makes itself are not counted for the case.
  std::function<void()> setup = nullptr;
  // Zero means that the record must stay untouched. Any other value also moves the run to
  // interpreter index 1, so a row that expects a record needs no further flag.
  std::int16_t api = 0;  // nonzero: runs on index 1 and leaves this record
  // Compared only when api is nonzero. It may be 0 in such a row: the read case of the "from"
  // image expects a record for API 403 with code 0.
  std::int16_t code = 0;
  // Needed to show that nothing was recorded where a record could have been: with api 0 alone the
  // case would run on index 0. The second lseek row uses it, expecting position 3 to leave no
  // record.
  bool second = false;  // runs on index 1 even without a record
  // Called once the output and the calls have been compared, while the simulator still holds the
  // state the script left. It can read data directly, without trusting another script method to
  // report it.
  std::function<void()> after = nullptr;  // checks the controller afterwards
};

// The fixture lends the runtime two of its own buffers, one for the failure record and one for the
// exception text, and takes them back at the end. Tests either call check() per table row or, when
// they need something it does not offer, do the same steps by hand: prepare(), set picked, load
// the image, run it, read the console.
class WrpModules : public ::testing::Test {
 protected:
  // Both pointers are globals of the runtime that outlive this test. Their old values are kept so
  // that TearDown can put them back; without that they would point into a destroyed fixture
  // object.
  void SetUp() override {
    saved_parm_ = drmTimerSetting.pComParm;
    drmTimerSetting.pComParm = &parm_;
    saved_message_ = mrubyExceptionMsg;
    mrubyExceptionMsg = message_;
  }
  // Undoes what the cases left in globals, in the order interpreters first, then search names,
  // borrowed pointers, environment block and simulator. The pointers are put back only after the
  // interpreters are closed, so anything written while closing still lands in buffers that exist.
  void TearDown() override {
    // All three slots are closed although prepare() opens just 0 and 1, because the search path
    // test opens slot 2 as well and may leave early through a failed ASSERT.
    for (int task = 0; task < 3; ++task) {
      script_state_close(task);
      script_number_set(0, task);
    }
    for (char* path : {findFileNameTask1, findFileNameTask2, findFileNameTask3}) {
      // These buffers are globals filled by a search. Cleared over their whole size, they carry no
      // pattern into the next test, where a findnext without a findfirst has to fail.
      std::memset(path, 0, kFindFileNameSize);
    }
    drmTimerSetting.pComParm = saved_parm_;
    mrubyExceptionMsg = saved_message_;
    std::memset(_env, 0, sizeof _env);
    tovi_sim::reset();
  }

  // A fresh controller with the data the cases read, and both interpreters.
  void prepare() {
    // Called at the start of each case, not once per test, so one TEST_F goes through it many
    // times. It rebuilds the simulator, the drives, the history, identity and PMC data, the
    // interpreters and the record. The expected texts in the tables are written against exactly
    // these values, so a change here has to be followed through the tables.
    tovi_sim::reset();
    std::memset(_env, 0, sizeof _env);
    // The block is cleared and handed to the simulator before sliinit(0) is called for the main
    // task. The argument counts from zero: check() calls sliinit(2) when it runs on task 3.
    tovi_sim::set_env(_env, sizeof _env);
    sliinit(0);
    for (char* path : {findFileNameTask1, findFileNameTask2, findFileNameTask3}) {
      std::memset(path, 0, kFindFileNameSize);
    }
    // The drives are emptied as well as filled, since cases create, rename and remove files.
    // remove_all deletes a symbolic link itself and does not follow it, so links planted in A by
    // the link test go away without touching their targets.
    fs::remove_all(a());
    fs::remove_all(b());
    // Making SUB also makes its parent A. The folders exist before set_drive names them as the
    // drives' roots. SUB is the folder the chdir case enters.
    fs::create_directories(a() / "SUB");
    fs::create_directories(b());
    // The explicit length 5 keeps the zero byte and what follows it; the literal alone would end
    // at "AB". The read case relies on this: it gets the text "AB" but the count 5, and after a
    // seek to 3 it reads "CD" with count 2.
    qvtest::write_bytes(a() / "IN.TXT", std::string("AB\0CD", 5));
    // The second match for *.TXT, one byte long. The findnext case expects this name with size 1,
    // and one more findnext has to report the end, so another .TXT file in A would change both.
    qvtest::write_bytes(a() / "NOTES.TXT", "n");
    tovi_sim::set_drive('A', a().string());
    tovi_sim::set_drive('B', b().string());

    std::vector<tovi_sim::AlarmHistoryRecord> alarms;
    // Forty records are more than the 32 one read accepts, so cases can ask for a full range and
    // for one record too many. Record i has second i and number 1000 + i, which makes a shift
    // visible: the range 5 to 36 holds 32 records and ends with number 1036.
    for (std::int16_t i = 1; i <= 40; ++i) {
      alarms.push_back({{2026, 12, 15, 10, 0, i, 1, static_cast<std::int16_t>(1000 + i), 0, 0, 1},
                        "ALARM " + std::to_string(i)});
    }
    tovi_sim::set_alarm_history(alarms);
    std::vector<tovi_sim::MessageHistoryRecord> messages;
    // Twenty-five records need three reads of at most 11: 11, 11 and 3. Numbers are 2000 + i and
    // the seconds follow i, so the last record is recognisable as 2025 at 9:30:25 with the text
    // "MSG 25".
    for (std::int16_t i = 1; i <= 25; ++i) {
      messages.push_back({{2026, 12, 15, 9, 30, i, static_cast<std::int16_t>(2000 + i), 0},
                          "MSG " + std::to_string(i)});
    }
    tovi_sim::set_message_history(messages);
    // The count that the ophisno case reads back. The clear case then expects 0, and the refused
    // clear_wide still 12, which shows that nothing was cleared.
    tovi_sim::set_operation_history_count(12);
    tovi_sim::CncIdentity id;
    // The values sit on the edges of their types. 0xFFFFFFFF comes back to Ruby as -1, so the
    // identity words are read as signed 32-bit numbers, while the diagnosis number 65535 below
    // stays 65535 and is read as unsigned 16-bit.
    id.id = {0x11, 0x22, 0x33, 0xFFFFFFFF};
    id.status = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -12};
    id.software = {{1, "ABCD", "0001"}, {2, "EF", "02"}, {3, "GHIJ", "0003"}};
    id.hardware = {{100, 200, {1, 2, 3, 4, 5, 6}}, {101, 201, {-1, 0, 0, 0, 0, 7}}};
    // The second text has 40 characters on purpose of length: the almmsg case expects it cut to 32
    // with a reported length of 32. The first has 13 and comes back whole.
    id.alarms = {{1001, 2, 1, "OVERTRAVEL +X"}, {2002, 4, 0, std::string(40, 'S')}};
    id.diag_numbers = {10, 20, 65535};
    id.operation_level = 3;
    id.password = "1234";
    tovi_sim::set_cnc_identity(id);
    // The two levels come back in this order: prt_lvl expects [0, 2, 4], and prt_data expects the
    // 4.
    tovi_sim::set_protect_level(3, 2, 4);
    // One character per address, 2 to 5, in area 7. The rdkpm case expects them back as the text
    // "KEYS".
    for (std::uint32_t i = 0; i < 4; ++i) tovi_sim::pmc_set_byte(1, 7, 2 + i, "KEYS"[i]);
    // The two words lie next to each other so that they can be read in three widths. As words they
    // are 1234 and -2. 1234 is 0x04D2, low byte first, so as signed bytes addresses 100 and 101
    // give -46 and 4. As one long the four bytes are 0xFFFE04D2, which is -129838.
    tovi_sim::pmc_set_word(1, 9, 100, 1234);
    tovi_sim::pmc_set_word(1, 9, 102, 0xFFFE);

    // Slots left open by the previous case are opened again here, and 0 is expected then too,
    // since check() does not close them and TearDown runs only at the end of the whole test.
    ASSERT_EQ(script_state_open(0), 0);
    ASSERT_EQ(script_state_open(1), 0);
    for (int slot = 0; slot < 2; ++slot) {
      // The method has to be defined on each state by itself, as interpreters share no modules. A
      // test that opens a further slot must add QvTest.pick to it before running an image there.
      mrb_state* mrb = script_mrb_state(slot);
      mrb_define_class_method(mrb, mrb_define_module(mrb, "QvTest"), "pick", qvtest_pick,
                              MRB_ARGS_NONE());
    }
    // Reset as the last step, so whatever opening the interpreters may have written is gone and a
    // record found after the run belongs to the case. The same holds for the exception text, where
    // a zero first byte makes it an empty string.
    parm_ = {0, -1, 0, 0, 0, 0, 0};
    message_[0] = '\0';
  }

  // Runs one row from a fresh controller and compares four things: the printed result, the
  // platform calls, the exception text and the failure record. The order matters: prepare, setup,
  // choose the case, then mark the log right before the run, so that preparation does not count as
  // work of the script.
  void check(const ModuleCase& c) {
    SCOPED_TRACE(std::string(c.file) + " " + c.name);
    prepare();
    // Has to come after prepare(), which resets the simulator, and before the run, since this is
    // where data is added and faults are armed.
    if (c.setup) c.setup();
    picked = c.name;
    const std::vector<std::uint8_t> image = case_image(c.file);
    // Stops the case when the image could not be read, so a wrong file name is reported as such
    // and not as a wrong result of the script.
    ASSERT_FALSE(image.empty());
    // Index 1 is chosen as soon as a record is expected or the row asks for it. On index 0 the
    // record is checked to stay untouched even when a method fails, as in the mktime, getc and PMC
    // rows that have no API number.
    const int index = c.api != 0 || c.second ? 1 : 0;
    // The second interpreter runs on task 3, as in the runtime: the platform
    // keeps that task's error number and streams in its block.
    std::size_t mark = 0;
    // Starts as a failure value: if the task never got to run the lambda, ran would still be -1
    // and the comparison with 0 below would report it.
    int ran = -1;
    // Everything tied to the start of the script is inside the lambda, because on index 1 it has
    // to happen within task 3. It captures by reference, so mark, ran and the image live until the
    // run is over.
    const auto run = [&] {
      if (index == 1) sliinit(2);
      tovi_sim::console_clear();
      // Taken after the setup, after sliinit and after the console was cleared, so none of their
      // calls can appear in the case's list.
      mark = tovi_sim::last_calls().size();
      // The script number passed is 1005, and the record is expected to name it as 5. The last
      // argument is the interpreter index, which has to match the state given first.
      ran = run_mruby_image(script_mrb_state(index), 1005, image.data(), image.size(), index);
    };
    if (index == 1) {
      // The checks below read ran and mark straight away, so they count on the task having
      // finished when start_task returns.
      tovi_sim::start_task(3, run);
    } else {
      run();
    }
    // mark is a position in a log of limited size. Once the ring turned, the oldest lines would
    // drop out, later ones would move down, and the same position would skip the first calls of
    // the case. A low limit on mark leaves room for the calls of the script.
    ASSERT_LT(mark, 20u) << "the call ring must not turn during a case";
    EXPECT_EQ(ran, 0);
    // An empty text means that no exception left the script. Rows that expect TypeError or
    // ArgumentError pass this as well, since their exception is caught in Ruby and printed.
    EXPECT_STREQ(message_, "");
    EXPECT_EQ(qvtest::console_printed(), c.inspect + "\n");
    EXPECT_EQ(calls_since(mark), c.calls);
    if (c.after) c.after();
    // A script may fail several times, and what is compared is the record left at the end. In
    // wrparas_wide the answers are 3, then 2, then a successful read, and the row expects code 2:
    // the later failure replaced the earlier one, and the success did not clear it.
    if (c.api != 0) {
      EXPECT_EQ(parm_.flags, 0x800B);
      EXPECT_EQ(parm_.script_number, 5);
      EXPECT_EQ(parm_.function_number, c.api);
      EXPECT_EQ(parm_.return_code, c.code);
      EXPECT_EQ(parm_.detail, 0);
    } else {
      // Also applies to rows that run on index 1 with second set, which is what gives those rows
      // their meaning.
      EXPECT_EQ(parm_.flags, 0) << "nothing recorded";
    }
  }

  fs::path a() const { return root_ / "A"; }
  fs::path b() const { return root_ / "B"; }

  // Parent of both drive folders. The link test puts its OUTSIDE folder here too, next to A and B,
  // so that a name climbing out of A by one level lands where the test can see it.
  qvtest::ScratchDir root_;
  // The runtime writes its failure record here through drmTimerSetting while a test runs.
  // prepare() sets the same start values again before each case.
  ComParm parm_ = {0, -1, 0, 0, 0, 0, 0};
  ComParm* saved_parm_ = nullptr;
  // Sized with the runtime's own constant, because the runtime writes through mrubyExceptionMsg
  // and has to find the capacity it expects.
  char message_[kMrubyExceptionMsgSize] = {};
  char* saved_message_ = nullptr;
};

using Calls = std::vector<std::string>;

TEST_F(WrpModules, NetworkMethodsGiveTheirFixedResults) {
  // None of these rows expects a platform call; the methods answer by themselves. comsend is the
  // one that leaves a record, API 428 with code 2, although its visible result is [0, 0]. The last
  // two rows show that arguments are still checked: a wrong type or number of arguments raises.
  const ModuleCase cases[] = {
      {"nw", "open_ftp", "[0, 0]", {}},
      {"nw", "close_ftp", "0", {}},
      {"nw", "rdparam", "[0, []]", {}},
      {"nw", "rddsmode", "[0, []]", {}},
      {"nw", "wrhost", "0", {}},
      {"nw", "comsend", "[0, 0]", {}, nullptr, 428, 2},
      {"nw", "comrecv", "[0, 0, 0, \"\"]", {}},
      {"nw", "comrecv_none", "[2, 0, \"\"]", {}},
      {"nw", "comstatus", "[0, 0]", {}},
      {"nw", "putopen", "0", {}},
      {"nw", "put", "[0, 5]", {}},
      {"nw", "putclose", "0", {}},
      {"nw", "get", "[0, \"\", 10]", {}},
      {"nw", "get_none", "[0, \"\", -1]", {}},
      {"nw", "getclose", "0", {}},
      {"nw", "put_type", "TypeError", {}},
      {"nw", "get_arity", "ArgumentError", {}},
  };
  for (const ModuleCase& c : cases) check(c);
}

TEST_F(WrpModules, PmcMethods) {
  // The fault covers the single address 200 of area 9, so a case meets it only by touching that
  // address and reads elsewhere go on working. Its code -1 is what the method returns, and the
  // detail 7 comes back through the dtailerr case as [-1, 7].
  tovi_sim::PmcFault busy;
  busy.area = 9;
  busy.first = 200;
  busy.last = 200;
  busy.code = -1;
  busy.detail = 7;
  // Captures a copy of the fault, finished above, and arms it when the case's setup runs, so the
  // rows that use it are independent of each other.
  const auto inject_busy = [busy] { tovi_sim::pmc_inject(busy); };
  const Calls rd = {"f_pmc_rdpmcrng"};
  // A write row reads the same range back in the script, which shows what really reached the PMC
  // and not just that the write returned 0.
  const Calls wr_rd = {"f_pmc_wrpmcrng", "f_pmc_rdpmcrng"};
  // Area D of 65536 bytes: every unsigned 16-bit address is in it.
  const auto wide_d = [] {
    // Redefines unit 1 for one case. Its highest address is 65535, so a refusal in the rng_edges
    // case comes from the method's own limit and not from the end of the area.
    tovi_sim::PmcUnitSpec spec;
    spec.sizes[9] = 65536;
    ASSERT_TRUE(tovi_sim::pmc_define_unit(1, spec));
  };
  // Three pairs for five attempts: the first three addresses are in range and reach the platform,
  // while the last two are refused before a call. The expected result has the same shape, three
  // times [0, 0] and then twice [3, 3].
  const Calls rd_wr_3 = {"f_pmc_rdpmcrng", "f_pmc_wrpmcrng", "f_pmc_rdpmcrng", "f_pmc_wrpmcrng",
                         "f_pmc_rdpmcrng", "f_pmc_wrpmcrng"};
  // Where a method refuses its arguments the calls list is empty, and where the platform refuses
  // them the call is listed; both can give the same code, as rdrng_empty and rdrng_short do with
  // 2. In kpm_wide six attempts lead to one listed call. Rows with "wide" in the name and a read
  // in their list check that the target kept its old value.
  const ModuleCase cases[] = {
      {"pmc", "unit", "[0, 1]", {"f_pmc_get_current_pmc_unit"}},
      {"pmc", "unit", "[3, 0]", {"f_pmc_get_current_pmc_unit"}, fault("f_pmc_get_current_pmc_unit", 3), 369, 3},
      {"pmc", "number", "[0, 1]", {"f_pmc_get_number_of_pmc"}},
      {"pmc", "number", "[-1, 0]", {"f_pmc_get_number_of_pmc"}, fault("f_pmc_get_number_of_pmc", -1), 370, -1},
      {"pmc", "types", "[0, [1], 1]", {"f_pmc_get_pmc_unit_types"}},
      {"pmc", "types", "[1, [0, 0, 0, 0], 4]", {"f_pmc_get_pmc_unit_types"}, fault("f_pmc_get_pmc_unit_types", 1), 371, 1},
      {"pmc", "rdkpm", "[0, \"KEYS\"]", {"f_pmc_rdkpm"}},
      {"pmc", "rdkpm_zero", "[0, \"\"]", {"f_pmc_rdkpm"}},
      {"pmc", "rdkpm_past", "[3, \"\"]", {"f_pmc_rdkpm"}, nullptr, 372, 3},
      {"pmc", "kpm_wide", "[[3, \"\"], [3, \"\"], [3, \"\"], 3, 3, [0, \"\"]]", {"f_pmc_rdkpm"}},
      {"pmc", "wrkpm", "[0, [0, \"AB\"]]", {"f_pmc_wrkpm", "f_pmc_rdkpm"}},
      {"pmc", "wrkpm", "[-1, [0, \"\"]]", {"f_pmc_wrkpm", "f_pmc_rdkpm"}, fault("f_pmc_wrkpm", -1), 373, -1},
      {"pmc", "kpmsiz", "[0, 100]", {"f_pmc_kpmsiz"}},
      {"pmc", "kpmsiz", "[-1, 0]", {"f_pmc_kpmsiz"}, fault("f_pmc_kpmsiz", -1), 374, -1},
      {"pmc", "rdrng_word", "[0, [9, 1, 100, 103, [1234, -2]]]", rd},
      {"pmc", "rdrng_empty", "[2, [0, 0, 0, 0, []]]", rd, nullptr, 367, 2},
      {"pmc", "rdrng_byte", "[0, [9, 0, 100, 101, [-46, 4]]]", rd},
      {"pmc", "rdrng_long", "[0, [9, 2, 100, 103, [-129838]]]", rd},
      {"pmc", "rdrng_short", "[2, [0, 0, 0, 0, []]]", {}, nullptr, 367, 2},
      {"pmc", "rdrng_long_len", "[2, [0, 0, 0, 0, []]]", {}, nullptr, 367, 2},
      {"pmc", "rdrng_fault", "[-1, [0, 0, 0, 0, [0]]]", rd, inject_busy, 367, -1},
      {"pmc", "wrrng_long", "[0, [0, [9, 2, 300, 303, [70000]]]]", wr_rd},
      {"pmc", "wrrng_fill", "[0, [0, [9, 2, 300, 307, [7, 0]]]]", wr_rd},
      {"pmc", "wrrng_byte", "[0, [0, [9, 0, 300, 301, [44, -1]]]]", wr_rd},
      {"pmc", "wrrng_short", "2", {}, nullptr, 368, 2},
      {"pmc", "wrrng_type", "TypeError", {}},
      {"pmc", "wrrng_fault", "-1", {"f_pmc_wrpmcrng"}, inject_busy, 368, -1},
      // An area, address or length past its 16-bit field is refused with
      // code 3 and no call, never cut onto D100..D103, area 9 or length 12.
      {"pmc", "rdrng_wide", "[3, [0, 0, 0, 0, []]]", {}, nullptr, 367, 3},
      {"pmc", "wrrng_wide", "[3, [0, [9, 2, 100, 103, [-129838]]]]", rd, nullptr, 368, 3},
      {"pmc", "wrrng_area_wide", "[3, [0, [9, 0, 300, 300, [0]]]]", rd, nullptr, 368, 3},
      {"pmc", "wrrng_len_wide", "3", {}, nullptr, 368, 3},
      // Addresses and lengths are unsigned 16-bit: 32768..65535 reach the
      // PMC, 65536 and -1 are refused with code 3 and no call; a length in
      // 16 bits outside the record is refused with code 2.
      {"pmc", "rng_edges", "[[0, 0], [0, 0], [0, 0], [3, 3], [3, 3]]", rd_wr_3, wide_d, 368, 3},
      {"pmc", "rng_len_edges", "[[2, 2], [2, 2], [2, 2], [3, 3], [3, 3]]", {}, nullptr, 368, 3},
      {"pmc", "info_wide", "[3, [0, []]]", {}, nullptr, 375, 3},
      {"pmc", "rdprmstart", "0", {}},
      {"pmc", "rdpmcparam", "[0, 0, \"\"]", {}},
      {"pmc", "rdprmend", "0", {}},
      {"pmc", "wrprmstart", "0", {}},
      {"pmc", "wrpmcparam", "[0, 0]", {}},
      {"pmc", "wrpmcparam_type", "TypeError", {}},
      {"pmc", "wrprmend", "0", {}},
      {"pmc", "dtailerr", "[0, [-1, 7]]", {"f_pmc_rdpmcrng", "f_pmc_getdtailerr"}, inject_busy},
      {"pmc", "info", "[0, [1, [[\"K\", \"\", 0, 99]]]]", {"f_pmc_rdpmcinfo"}},
      {"pmc", "info_all", "[0, 14, [\"G\", \"\", 0, 1023], [\"Z\", \"\", 0, 99]]", {"f_pmc_rdpmcinfo"}},
      {"pmc", "info", "[4, [0, []]]", {"f_pmc_rdpmcinfo"}, fault("f_pmc_rdpmcinfo", 4), 375, 4},
      // A count past the records offered is the count of the list returned.
      {"pmc", "types", "[0, [1, 0, 0, 0], 4]", {"f_pmc_get_pmc_unit_types"}, claim("f_pmc_get_pmc_unit_types", 9)},
      {"pmc", "info_all", "[0, 64, [\"G\", \"\", 0, 1023], [\"Z\", \"\", 0, 99]]", {"f_pmc_rdpmcinfo"}, claim("f_pmc_rdpmcinfo", 70)},
  };
  for (const ModuleCase& c : cases) check(c);
}

TEST_F(WrpModules, HistoryMethods) {
  // The range limits show in neighbouring rows: 5 to 36 is 32 records and is read, a range of 33
  // gives code 2 without a call. The length of the text stands just before it in a record, 7 for
  // "ALARM 1". The rows for code 2 ran on index 0 and so expect no record, while the "wide" and
  // "far" rows expect one with code 3.
  const ModuleCase cases[] = {
      {"his", "stop", "0", {"f_cnc_stopophis"}},
      {"his", "stop", "-1", {"f_cnc_stopophis"}, fault("f_cnc_stopophis", -1), 294, -1},
      {"his", "start", "0", {"f_cnc_startophis"}},
      {"his", "start", "-1", {"f_cnc_startophis"}, fault("f_cnc_startophis", -1), 295, -1},
      {"his", "ophisno", "[0, 12]", {"f_cnc_rdophisno"}},
      {"his", "ophisno", "[-1, 0]", {"f_cnc_rdophisno"}, fault("f_cnc_rdophisno", -1), 296, -1},
      {"his", "clear", "[0, [0, 0]]", {"f_cnc_clearophis", "f_cnc_rdophisno"}},
      {"his", "clear_bad", "3", {"f_cnc_clearophis"}, nullptr, 297, 3},
      // A kind past 16 bits is refused, not cut to kind 0.
      {"his", "clear_wide", "[3, [0, 12]]", {"f_cnc_rdophisno"}, nullptr, 297, 3},
      {"his", "almhisno", "[0, 40]", {"f_cnc_rdalmhisno"}},
      {"his", "almhisno", "[-1, 0]", {"f_cnc_rdalmhisno"}, fault("f_cnc_rdalmhisno", -1), 298, -1},
      {"his", "almhisno3", "[0, 40]", {"f_cnc_rdalmhisno3"}},
      {"his", "almhisno3", "[5, 0]", {"f_cnc_rdalmhisno3"}, fault("f_cnc_rdalmhisno3", 5), 299, 5},
      {"his", "omhisno", "[0, 25]", {"f_cnc_rdomhisno"}},
      {"his", "omhisno", "[-1, 0]", {"f_cnc_rdomhisno"}, fault("f_cnc_rdomhisno", -1), 300, -1},
      {"his", "alm_two",
       "[0, [1, 2, [[2026, 12, 15, 10, 0, 1, 1, 1001, 0, 7, 1, \"ALARM 1\"], "
       "[2026, 12, 15, 10, 0, 2, 1, 1002, 0, 7, 1, \"ALARM 2\"]]]]",
       {"f_cnc_rdalmhistry4"}},
      {"his", "alm_32", "[0, 5, 36, 32, 1036]", {"f_cnc_rdalmhistry4"}},
      {"his", "alm_33", "[2, 0]", {}},
      {"his", "alm_back", "[2, 0]", {}},
      {"his", "alm_fail", "[3, 0]", {"f_cnc_rdalmhistry4"}, nullptr, 469, 3},
      {"his", "om_25", "[0, 1, 25, 25, [2026, 12, 15, 9, 30, 25, 2025, 6, \"MSG 25\"]]",
       {"f_cnc_rdomhistry2"}},
      {"his", "om_33", "[2, 0]", {}},
      // Record numbers past 16 bits are refused with code 3, ranges whose
      // length lies past the 32-bit range among them.
      {"his", "alm_far", "[[3, 0], [3, 0]]", {}, nullptr, 469, 3},
      {"his", "om_far", "[[3, 0], [3, 0]]", {}, nullptr, 470, 3},
      // Record numbers past their 16-bit fields name no record: refused unread.
      {"his", "alm_wide", "[[3, 0], [3, 0]]", {}, nullptr, 469, 3},
      {"his", "om_wide", "[[3, 0], [3, 0]]", {}, nullptr, 470, 3},
      // A record number past 16 bits is refused with code 3 whatever the
      // range it would make, before the range is looked at.
      {"his", "range_wide", "[[[3, 0], [3, 0]], [[3, 0], [3, 0]], [[3, 0], [3, 0]], [[3, 0], [3, 0]]]", {}, nullptr, 470, 3},
      {"his", "om_fail", "[-1, 0]", {"f_cnc_rdomhistry2"},
       [] {
         // The first read succeeds and the second fails, since skip lets one call pass. No records
         // of the first chunk are returned, just [-1, 0]. Both calls have the same name, so the
         // row lists it once.
         tovi_sim::CallFault f;
         f.call = "f_cnc_rdomhistry2";
         f.skip = 1;
         tovi_sim::inject_call_fault(f);
       },
       470, -1},
  };
  for (const ModuleCase& c : cases) check(c);
}

// 25 operator messages are read in chunks of 11, 11 and 3 records: a fault
// on the n-th call fails the whole read, and there is no fourth call.
TEST_F(WrpModules, OperatorHistoryIsReadInChunksOfEleven) {
  // skip is the number of reads that succeed before the fault. With 0, 1 and 2 the fault hits the
  // first, second and third read. With 3 it waits for a fourth read that never comes, so the full
  // result is expected.
  for (std::uint32_t skip = 0; skip < 4; ++skip) {
    SCOPED_TRACE(skip);
    prepare();
    tovi_sim::CallFault f;
    f.call = "f_cnc_rdomhistry2";
    f.skip = skip;
    // A different code per round, 10 to 13, ties the answer to the round's own fault. With skip 1
    // the script has to print [11, 0].
    f.code = static_cast<std::int16_t>(10 + skip);
    tovi_sim::inject_call_fault(f);
    picked = "om_25";
    const std::vector<std::uint8_t> image = case_image("his");
    tovi_sim::console_clear();
    // Run directly on interpreter 0 and not through check(), because the expected output depends
    // on the round and the merged call list could not show how many reads there were.
    run_mruby_image(script_mrb_state(0), 1005, image.data(), image.size(), 0);
    EXPECT_STREQ(message_, "");
    EXPECT_EQ(qvtest::console_printed(),
              skip < 3 ? "[" + std::to_string(10 + skip) + ", 0]\n"
                       : "[0, 1, 25, 25, [2026, 12, 15, 9, 30, 25, 2025, 6, \"MSG 25\"]]\n");
  }
}

// The CNC data the parameter, axis and five-axis cases read on path 1: eight
// parameters of every data type, two settings, positions, run values, work
// shifts and five-axis data.
void cnc_axis_data() {
  using tovi_sim::CncData;
  using tovi_sim::CncType;
  // Builds one entry of a data table on path 1. With per_axis the values are those of axis 1, 2
  // and so on; otherwise there is a single value. decimals matters for the real type, where 1500
  // with 3 decimals is read back as [1500, 3]. An ASSERT in here leaves the lambda and not the
  // test.
  const auto define = [](CncData table, int number, CncType type, std::vector<std::int32_t> values,
                         bool per_axis, int decimals = 0) {
    tovi_sim::CncItem item;
    item.number = number;
    item.type = type;
    item.per_axis = per_axis;
    item.values = std::move(values);
    item.decimals = decimals;
    ASSERT_TRUE(tovi_sim::cnc_define(table, 1, item));
  };
  // The numbers matter as a set as well. The paranum case expects the lowest, the highest and the
  // count, [1020, 6001, 8], and the range reads expect the neighbours of a number in ascending
  // order, so an added parameter changes those rows.
  define(CncData::kParameter, 1020, CncType::kByte, {'X', 'Y', 'Z'}, true);
  define(CncData::kParameter, 1320, CncType::kLong, {1000, -2000, 3000}, true);
  // 0x25 is 37, which is how the bit parameter appears in the expected text, as one number.
  define(CncData::kParameter, 1401, CncType::kBit, {0x25}, false);
  define(CncData::kParameter, 1410, CncType::kWord, {500}, false);
  define(CncData::kParameter, 1420, CncType::kWord, {100, 200, 300}, true);
  define(CncData::kParameter, 1430, CncType::kReal, {1500, 2500, 3500}, true, 3);
  define(CncData::kParameter, 6000, CncType::kByte, {-5}, false);
  define(CncData::kParameter, 6001, CncType::kByte, {7}, false);
  // The setnum case describes these two as lowest 0, highest 3216, count 2. Number 0 is a valid
  // setting here and not an empty mark.
  define(CncData::kSetting, 0, CncType::kBit, {1}, false);
  define(CncData::kSetting, 3216, CncType::kWord, {10}, false);
  using tovi_sim::CncPosition;
  // The tens tell the kind of position and the units the axis. Axis 2 therefore has 12, 22, 32 and
  // 42, the four values of dynamic_one, and a mixed-up kind or axis shows at once.
  for (int axis = 1; axis <= 3; ++axis) {
    tovi_sim::cnc_set_position(1, CncPosition::kAbsolute, axis, 10 + axis);
    tovi_sim::cnc_set_position(1, CncPosition::kMachine, axis, 20 + axis);
    tovi_sim::cnc_set_position(1, CncPosition::kRelative, axis, 30 + axis);
    tovi_sim::cnc_set_position(1, CncPosition::kDistance, axis, 40 + axis);
    // Shifts of 100, 200 and 300 and overlaps of 7, 8 and 9. Lists that cover all axes have 32
    // places, and the ones past the third axis are expected to be 0.
    tovi_sim::cnc_set_work_shift(1, axis, 100 * axis);
    tovi_sim::cnc_set_five_axis_overlap(1, axis, 6 + axis);
  }
  using tovi_sim::CncRunValue;
  // Each run value is different, so their order in the dynamic cases can be checked: axis, alarm,
  // program 12, main program 11, sequence 20, feed 300, speed 1200.
  tovi_sim::cnc_set_run_value(1, CncRunValue::kSpindleSpeed, 1200);
  tovi_sim::cnc_set_run_value(1, CncRunValue::kFeed, 300);
  tovi_sim::cnc_set_run_value(1, CncRunValue::kProgram, 12);
  tovi_sim::cnc_set_run_value(1, CncRunValue::kMainProgram, 11);
  tovi_sim::cnc_set_run_value(1, CncRunValue::kSequence, 20);
  tovi_sim::CncStatus status;
  // The 1 that follows the axis in the dynamic cases. The rest of the status keeps its defaults.
  status.alarm = 1;
  tovi_sim::cnc_set_status(1, status);
  tovi_sim::CncFiveAxisManual manual;
  manual.words = {1, -2, 3};
  // The loop fills 10 to 20, and the next line replaces the last one. -70000 does not fit in 16
  // bits, so the mandt case would show a long that was cut on the way.
  for (int i = 0; i < 11; ++i) manual.longs[static_cast<std::size_t>(i)] = 10 + i;
  manual.longs[10] = -70000;
  tovi_sim::cnc_set_five_axis_manual(1, manual);
}

TEST_F(WrpModules, CncDataMethods) {
  const Calls rd = {"f_cnc_rdparar"};
  const Calls wr_rd = {"f_cnc_wrparas", "f_cnc_rdparar"};
  const auto data = [] { cnc_axis_data(); };
  // First the data, then the fault, in one setup. The inner fault(call, code) just builds the
  // step, and the second pair of parentheses runs it.
  const auto data_fault = [](const char* call, std::int16_t code) {
    return [call, code] {
      cnc_axis_data();
      fault(call, code)();
    };
  };
  // In the expected lists the number after the parameter is 256 times the data type plus the axis,
  // with 255 for all axes. 512 is a word without axis, 514 the word of axis 2, 767 the words of
  // all axes, 1026 the real of axis 2, and 256 a byte. The types are 0 bit, 1 byte, 2 word, 3 long
  // and 4 real.
  const ModuleCase cases[] = {
      {"dt", "rdparar_range", "[0, 4, [[1401, 0, 1, [37]], [1410, 512, 1, [500]], [1420, 767, 32, [100, 200, 300, 0]], [1430, 1279, 32, [[1500, 3], [2500, 3], [3500, 3], [0, 3]]]]]", rd, data},
      {"dt", "rdparar_bytes", "[0, 2, [[6000, 256, [-5]], [6001, 256, [7]]]]", rd, data},
      {"dt", "rdparar_axis", "[0, 2, [[1420, 514, [200]], [1430, 1026, [[2500, 3]]]]]", rd, data},
      {"dt", "rdparar_one", "[0, 1, [[1410, 512, [500]]]]", rd, data},
      {"dt", "rdparar_zero_ends", "[0, 1, [[1401, 0, [37]]]]", rd, data},
      {"dt", "rdparar_cut", "[2, 1]", rd, data},
      {"dt", "rdparar_short", "[2, 0, []]", rd, data, 243, 2},
      {"dt", "rdparar_none", "[5, 0, []]", rd, data, 243, 5},
      {"dt", "rdparar_empty", "[3, 0, []]", rd, data, 243, 3},
      {"dt", "rdparar_range", "[-1, 0, []]", rd, data_fault("f_cnc_rdparar", -1), 243, -1},
      {"dt", "wrparas_axes", "[0, [0, 1, [[1320, 1023, 32, [7, 8, 9, 0]]]], [0, 1, [[6000, 256, [-3]]]]]", wr_rd, data},
      {"dt", "wrparas_back", "[0, true]", {"f_cnc_rdparar", "f_cnc_wrparas", "f_cnc_rdparar"}, data},
      {"dt", "wrparas_real", "[0, [0, 1, [[1430, 1026, [[12, 3]]]]], 0, [0, 1, [[1430, 1026, [[200, 3]]]]]]", {"f_cnc_wrparas", "f_cnc_rdparar", "f_cnc_wrparas", "f_cnc_rdparar"}, data},
      {"dt", "wrparas_single", "[0, [0, 1, [[1410, 512, [77]]]]]", wr_rd, data},
      {"dt", "wrparas_long", "2", {}, data, 244, 2},
      {"dt", "wrparas_type", "4", {"f_cnc_wrparas"}, data, 244, 4},
      {"dt", "wrparas_range", "5", {"f_cnc_wrparas"}, data, 244, 5},
      {"dt", "wrparas_single", "[-1, [0, 1, [[1410, 512, [500]]]]]", wr_rd, data_fault("f_cnc_wrparas", -1)},
      {"dt", "wrparas_string", "TypeError", {}, data},
      {"dt", "wrparas_nil", "TypeError", {}, data},
      {"dt", "wrparas_flat", "TypeError", {}, data},
      {"dt", "wrparas_pair", "TypeError", {}, data},
      {"dt", "wrparas_arity", "ArgumentError", {}, data},
      {"dt", "pitchinfo", "[0, 1024]", {"f_cnc_rdpitchinfo"}, data},
      {"dt", "pitchinfo", "[6, 0]", {"f_cnc_rdpitchinfo"}, data_fault("f_cnc_rdpitchinfo", 6), 247, 6},
      {"dt", "macroinfo", "[0, [100, 500]]", {"f_cnc_rdmacroinfo"}, data},
      {"dt", "macroinfo", "[-1, [0, 0]]", {"f_cnc_rdmacroinfo"}, data_fault("f_cnc_rdmacroinfo", -1), 248, -1},
      {"dt", "paranum", "[0, [1020, 6001, 8]]", {"f_cnc_rdparanum"}, data},
      {"dt", "paranum", "[-1, [0, 0, 0]]", {"f_cnc_rdparanum"}, data_fault("f_cnc_rdparanum", -1), 249, -1},
      {"dt", "setnum", "[0, [0, 3216, 2]]", {"f_cnc_rdsetnum"}, data},
      {"dt", "setnum", "[-1, [0, 0, 0]]", {"f_cnc_rdsetnum"}, data_fault("f_cnc_rdsetnum", -1), 250, -1},
      {"dt", "tofsinfo2", "[0, [4, 64, 6]]", {"f_cnc_rdtofsinfo2"}, data},
      {"dt", "tofsinfo2", "[-1, [0, 0, 0]]", {"f_cnc_rdtofsinfo2"}, data_fault("f_cnc_rdtofsinfo2", -1), 251, -1},
      {"dt", "rdshift_all", "[0, -1, 32, [100, 200, 300, 0]]", {"f_cnc_rdwkcdshft"}, data},
      {"dt", "rdshift_axis", "[0, [3, [300]]]", {"f_cnc_rdwkcdshft"}, data},
      {"dt", "rdshift_bad", "[4, [0, [0]]]", {"f_cnc_rdwkcdshft"}, data, 245, 4},
      {"dt", "wrshift_all", "[0, [5, 6, 0, 0]]", {"f_cnc_wrwkcdshft", "f_cnc_rdwkcdshft"}, data},
      {"dt", "wrshift_axis", "[0, [0, [2, [-44]]]]", {"f_cnc_wrwkcdshft", "f_cnc_rdwkcdshft"}, data},
      {"dt", "wrshift_bad", "4", {"f_cnc_wrwkcdshft"}, data, 246, 4},
      {"dt", "wrshift_wide", "[3, [0, [2, [200]]]]", {"f_cnc_rdwkcdshft"}, data, 246, 3},
      // A parameter number or a length past 16 bits is refused, not cut to 1410 or 8.
      {"dt", "wrparas_wide", "[3, 2, [0, 1, [[1410, 512, [500]]]]]", {"f_cnc_rdparar"}, data, 244, 2},
      {"dt", "wrshift_all", "[-1, [100, 200, 300, 0]]", {"f_cnc_wrwkcdshft", "f_cnc_rdwkcdshft"}, data_fault("f_cnc_wrwkcdshft", -1)},
      {"dt", "wrshift_type", "TypeError", {}, data},
  };
  for (const ModuleCase& c : cases) check(c);
}

TEST_F(WrpModules, CncAxisMethods) {
  const auto data = [] { cnc_axis_data(); };
  const auto data_fault = [](const char* call, std::int16_t code) {
    return [call, code] {
      cnc_axis_data();
      fault(call, code)();
    };
  };
  // The three ways to name axes each have rows: one axis, all of them as -1, and numbers that name
  // none. A number in 16 bits that is no axis reaches the platform and returns its 4, while 65535
  // is stopped earlier with 3. Rows ending in "large" run once with a failing call and once with a
  // working one.
  const ModuleCase cases[] = {
      {"axis", "dynamic_one", "[0, [2, 1, 12, 11, 20, 300, 1200, [[12], [22], [32], [42]]]]", {"f_cnc_rddynamic"}, data},
      {"axis", "dynamic_all", "[0, [-1, 1, 12, 11, 20, 300, 1200], [32, 32, 32, 32], [[11, 12, 13], [21, 22, 23], [31, 32, 33], [41, 42, 43]]]", {"f_cnc_rddynamic"}, data},
      // An axis past 16 bits is refused, never taken for axis -1 (all).
      {"axis", "dynamic_65535", "[3, []]", {}, data, 200, 3},
      {"axis", "dynamic_bad", "[4, []]", {"f_cnc_rddynamic"}, data, 200, 4},
      {"axis", "dynamic_one", "[-1, []]", {"f_cnc_rddynamic"}, data_fault("f_cnc_rddynamic", -1), 200, -1},
      {"axis", "relpos_one", "[0, [777]]", {"f_cnc_wrrelpos", "f_cnc_rddynamic"}, data},
      {"axis", "relpos_all", "[0, [1, 2, 3]]", {"f_cnc_wrrelpos", "f_cnc_rddynamic"}, data},
      {"axis", "relpos_bad", "4", {"f_cnc_wrrelpos"}, data, 201, 4},
      {"axis", "relpos_wide", "[3, [32]]", {"f_cnc_rddynamic"}, data, 201, 3},
      {"axis", "relpos_flat", "TypeError", {}, data},
      {"axis", "relpos_axis", "TypeError", {}, data},
      {"axis", "names", "[0, 3, [\"X\", \"Y\", \"Z\"]]", {"f_cnc_exaxisname2"}, data},
      {"axis", "names_more", "[0, 2, [\"Y\", \"Z\"]]", {"f_cnc_exaxisname2"}, data},
      {"axis", "names_zero", "[0, 0, []]", {"f_cnc_exaxisname2"}, data},
      {"axis", "names_spindle", "[0, 1, [\"S1\"]]", {"f_cnc_exaxisname2"}, data},
      {"axis", "names_kind", "[4, 2, [\"\", \"\"]]", {"f_cnc_exaxisname2"}, data, 202, 4},
      {"axis", "axisdata", "[0, 3, [[\"X\", 11, 3, 0, 0], [\"Y\", 12, 3, 0, 0], [\"Z\", 13, 3, 0, 0], [\"X\", 31, 3, 0, 0], [\"Y\", 32, 3, 0, 0], [\"Z\", 33, 3, 0, 0]]]", {"f_cnc_rdaxisdata"}, data},
      {"axis", "axisdata_more", "[0, 3, 3]", {"f_cnc_rdaxisdata"}, data},
      {"axis", "axisdata_types", "[0, 1, [11, 21, 31, 41]]", {"f_cnc_rdaxisdata"}, data},
      {"axis", "axisdata_bad", "[4, 2, [[\"\", 0, 0, 0, 0], [\"\", 0, 0, 0, 0]]]", {"f_cnc_rdaxisdata"}, data, 203, 4},
      {"axis", "axisdata_neg", "[2, 0, []]", {"f_cnc_rdaxisdata"}, data, 203, 2},
      {"axis", "axisdata_wide", "[[3, 0, []], [3, 0, []]]", {}, data, 203, 3},
      // A refused list read builds zeroed records only up to what a read of
      // the call can return (32 axes, 8 spindles), never the count asked.
      {"axis", "axisdata_large", "[-1, 32, 128, [\"\", 0, 0, 0, 0]]", {"f_cnc_rdaxisdata"}, data_fault("f_cnc_rdaxisdata", -1), 203, -1},
      {"axis", "names_large", "[-1, 32, 32]", {"f_cnc_exaxisname2"}, data_fault("f_cnc_exaxisname2", -1), 202, -1},
      {"axis", "axisdata_large", "[0, 3, 12, [\"X\", 11, 3, 0, 0]]", {"f_cnc_rdaxisdata"}, data},
      {"axis", "axisdata_type", "TypeError", {}, data},
      {"axis", "mandt", "[0, [1, -2, 3, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, -70000]]", {"f_cnc_rd5axmandt"}, data},
      {"axis", "mandt", "[-1, [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]]", {"f_cnc_rd5axmandt"}, data_fault("f_cnc_rd5axmandt", -1), 205, -1},
      {"axis", "ovrlap_all", "[0, 0, -1, 32, [7, 8, 9, 0]]", {"f_cnc_rd5axovrlap"}, data},
      {"axis", "ovrlap_axis", "[0, [0, 3, [9]]]", {"f_cnc_rd5axovrlap"}, data},
      {"axis", "ovrlap_33", "[4, [0, 0, []]]", {"f_cnc_rd5axovrlap"}, data, 206, 4},
      {"axis", "clr", "[0, [0, [0, 3, [0]]], [0, [0, 1, [7]]]]", {"f_cnc_clr5axpls", "f_cnc_rd5axovrlap"}, data},
      {"axis", "clr_all", "[0, [0, [0, 1, [0]]]]", {"f_cnc_clr5axpls", "f_cnc_rd5axovrlap"}, data},
      {"axis", "clr_bad", "4", {"f_cnc_clr5axpls"}, data, 207, 4},
  };
  for (const ModuleCase& c : cases) check(c);
}

// Ends with a slash, so names and further folders are appended directly. It is 21 characters long,
// which enters the sum for the long path below.
constexpr const char* kHome = "//CNC_MEM/USER/PATH1/";

// Programs and folders of the program cases: O0012 and O0100 in PATH1, a
// folder of 30 sub-folders, one of seven programs, and a chain of 108
// folders "L" that holds O0001 at a path of 242 characters.
void cnc_program_folders() {
  const std::string home = kHome;
  // The text is 13 + 12 + 8 = 33 bytes with its newlines, the size alldir lists for O0012. The
  // rdline case starts at the second line and gets the remaining 2 lines with 20 bytes.
  tovi_sim::CncFolderProgram first;
  first.text = "O0012(FIRST)\nN10 G01 X1.\nN20 M30\n";
  first.comment = "FIRST";
  first.stamp = {2026, 12, 15, 10, 30, 5};
  ASSERT_TRUE(tovi_sim::cnc_set_folder_program(home + "O0012", first));
  // Left without comment and stamp, so the listing shows the simulator's defaults for it: an empty
  // comment and 2026-01-01 at midnight, with a size of 13 bytes.
  tovi_sim::CncFolderProgram second;
  second.text = "O0100\nN1 G00\n";
  ASSERT_TRUE(tovi_sim::cnc_set_folder_program(home + "O0100", second));
  // Together with MANY, SEVEN and the first L this makes four sub-folders beside two programs, the
  // [4, 2] of the subdirn case.
  ASSERT_TRUE(tovi_sim::cnc_add_folder(home + "SUB/"));
  for (int i = 0; i < 30; ++i) {
    // Two digits with a leading zero, F00 to F29, keep the order by name equal to the order by
    // number. The subdir cases expect F00 first and F29 last.
    const std::string name = std::string("F") + static_cast<char>('0' + i / 10) + static_cast<char>('0' + i % 10);
    ASSERT_TRUE(tovi_sim::cnc_add_folder(home + "MANY/" + name + "/"));
  }
  for (int i = 1; i <= 7; ++i) {
    tovi_sim::CncFolderProgram p;
    p.text = "O" + std::to_string(i) + "\n";
    // Repeated for each of the seven programs; the folder exists after the first round, and the
    // simulator is expected to accept that and answer true again.
    ASSERT_TRUE(tovi_sim::cnc_add_folder(home + "SEVEN/"));
    // Seven programs fill one batch of the full listing exactly, which is the case where a reader
    // cannot tell from the count that it has reached the end.
    ASSERT_TRUE(tovi_sim::cnc_set_folder_program(home + "SEVEN/O" + std::to_string(i), p));
  }
  std::string chain = home;
  // Each step adds two characters. 21 for the home folder, 216 for the 108 folders and 5 for the
  // program name make the 242 checked below, which slctmain_long expects as the length read back.
  for (int i = 0; i < 108; ++i) chain += "L/";
  ASSERT_TRUE(tovi_sim::cnc_add_folder(chain));
  ASSERT_EQ((chain + "O0001").size(), 242u);
  ASSERT_TRUE(tovi_sim::cnc_set_folder_program(chain + "O0001", second));
}

// A set-up that runs one step, then another.
std::function<void()> and_then(std::function<void()> first, std::function<void()> second) {
  // Copies both steps into the returned function, so the temporaries passed in a table row may go
  // away. The first has to be the one that creates data and the second the one that arms a fault
  // or a claim.
  return [first, second] {
    first();
    second();
  };
}

TEST_F(WrpModules, CncProgramMethods) {
  // Wraps the function so that it can stand in a table as a setup. It runs anew for each row, as
  // prepare() resets the controller before it.
  const auto folders = [] { cnc_program_folders(); };
  // Many rows chain several methods, so the calls are listed in script order. After a refused
  // change the script reads the program back, as in wrline_negative and delline_negative, where
  // the text still has all three lines. In the upload rows the claimed byte count differs from
  // what was sent: 5 gives five characters, 100 gives the real 25, and -5 gives an empty text.
  const ModuleCase cases[] = {
      {"prg", "slctmain", "[0, [0, \"//CNC_MEM/USER/PATH1/O0012\"]]", {"f_cnc_pdf_slctmain", "f_cnc_pdf_rdmain"}, folders},
      {"prg", "slctmain_missing", "[5, [0, \"\"]]", {"f_cnc_pdf_slctmain", "f_cnc_pdf_rdmain"}, folders, 221, 5},
      {"prg", "slctmain_long", "[0, 242]", {"f_cnc_pdf_slctmain", "f_cnc_pdf_rdmain"}, folders},
      {"prg", "rdmain_fail", "[-1, \"\"]", {"f_cnc_pdf_rdmain"}, and_then(folders, fault("f_cnc_pdf_rdmain", -1)), 224, -1},
      {"prg", "rdline", "[0, \"N10 G01 X1.\\nN20 M30\\n\", 2, 20]", {"f_cnc_rdpdf_line"}, folders},
      {"prg", "rdline_cut", "[0, \"N10 G\", 1, 5]", {"f_cnc_rdpdf_line"}, folders},
      {"prg", "rdline_none", "[2, \"\", 0, 0]", {}, folders, 236, 2},
      {"prg", "rdline_missing", "[5, \"\", -1, -1]", {"f_cnc_rdpdf_line"}, folders, 236, 5},
      {"prg", "rdline_past", "[3, \"\", -1, -1]", {"f_cnc_rdpdf_line"}, folders, 236, 3},
      // A negative line or line count, which the platform's unsigned fields
      // would take as a number past four thousand millions, is refused before
      // any call.
      {"prg", "rdline_negative", "[[3, \"\", -1, -1], [3, \"\", -1, -1]]", {}, folders, 236, 3},
      {"prg", "wrline", "[0, \"O0012(FIRST)\\nN15 G04\\nN10 G01 X1.\\nN20 M30\\n\"]", {"f_cnc_wrpdf_line", "f_cnc_rdpdf_line"}, folders},
      {"prg", "wrline_past", "3", {"f_cnc_wrpdf_line"}, folders, 237, 3},
      {"prg", "wrline_negative", "[3, \"O0012(FIRST)\\nN10 G01 X1.\\nN20 M30\\n\"]", {"f_cnc_rdpdf_line"}, folders, 237, 3},
      {"prg", "delline", "[0, \"O0012(FIRST)\\nN20 M30\\n\"]", {"f_cnc_pdf_delline", "f_cnc_rdpdf_line"}, folders},
      {"prg", "delline_past", "3", {"f_cnc_pdf_delline"}, folders, 238, 3},
      {"prg", "delline_negative", "[3, 3, \"O0012(FIRST)\\nN10 G01 X1.\\nN20 M30\\n\"]", {"f_cnc_rdpdf_line"}, folders, 238, 3},
      {"prg", "actpt", "[0, [0, \"//CNC_MEM/USER/PATH1/O0012\", 1], [0, 3], [0, \"//CNC_MEM/USER/PATH1/O0012\", 3], [0, 2]]", {"f_cnc_pdf_slctmain", "f_cnc_pdf_rdactpt", "f_cnc_pdf_wractpt", "f_cnc_pdf_rdactpt", "f_cnc_pdf_wractpt"}, folders},
      {"prg", "actpt_fail", "[-1, \"\", -1]", {"f_cnc_pdf_rdactpt"}, and_then(folders, fault("f_cnc_pdf_rdactpt", -1)), 239, -1},
      {"prg", "wractpt_past", "[3, 9]", {"f_cnc_pdf_wractpt"}, folders, 240, 3},
      {"prg", "wractpt_wide", "[3, 3]", {}, folders, 240, 3},
      {"prg", "curdir_wide", "[3, [3, \"\"]]", {}, folders, 214, 3},
      {"prg", "seqsrch", "[0, 0, 3, 5]", {"f_cnc_pdf_slctmain", "f_cnc_seqsrch", "f_cnc_pdf_rdactpt", "f_cnc_seqsrch"}, folders, 211, 5},
      {"prg", "curdir", "[[0, \"//CNC_MEM/USER/PATH1/\"], 0, [0, \"//CNC_MEM/USER/\"]]", {"f_cnc_rdpdf_curdir", "f_cnc_wrpdf_curdir", "f_cnc_rdpdf_curdir"}, folders},
      {"prg", "curdir_fail", "[-1, \"\"]", {"f_cnc_rdpdf_curdir"}, and_then(folders, fault("f_cnc_rdpdf_curdir", -1)), 214, -1},
      {"prg", "curdir_bad", "[[4, \"\"], 5]", {"f_cnc_rdpdf_curdir", "f_cnc_wrpdf_curdir"}, folders, 215, 5},
      {"prg", "add_del", "[0, 0, [0, [0, 1]], 5, 0, 0, [0, [4, 2]]]", {"f_cnc_pdf_add", "f_cnc_rdpdf_subdirn", "f_cnc_pdf_del", "f_cnc_rdpdf_subdirn"}, folders, 219, 5},
      {"prg", "add_taken", "5", {"f_cnc_pdf_add"}, folders, 218, 5},
      {"prg", "rename", "[0, [0, \"O0100\\n\", 1, 6], 5]", {"f_cnc_pdf_rename", "f_cnc_rdpdf_line", "f_cnc_pdf_rename"}, folders, 220, 5},
      {"prg", "round_trip", "[[0, 0, 0, 0, 0], [[], 6, \"%\\nO0300(ROUND TRIP)\\nN1 G90 G00 X0 Y0\\nN2 G01 X10. F100\\nM30\\n%\\n\"]]", {"f_cnc_dwnstart4", "f_cnc_download4", "f_cnc_dwnend4", "f_cnc_upstart4", "f_cnc_upload4", "f_cnc_upend4"}, folders},
      {"prg", "round_trip_same", "true", {"f_cnc_dwnstart4", "f_cnc_download4", "f_cnc_dwnend4", "f_cnc_upstart4", "f_cnc_upload4", "f_cnc_upend4"}, folders},
      {"prg", "download_cut", "[0, [0, 7], 0, [0, \"O7\\n\", 1, 3]]", {"f_cnc_dwnstart4", "f_cnc_download4", "f_cnc_dwnend4", "f_cnc_rdpdf_line"}, folders},
      {"prg", "download_empty", "[0, [0, 3], 5]", {"f_cnc_dwnstart4", "f_cnc_download4", "f_cnc_dwnend4"}, folders, 227, 5},
      {"prg", "download_unstarted", "[[1, 2], 1]", {"f_cnc_download4", "f_cnc_dwnend4"}, folders, 227, 1},
      {"prg", "download_cut", "[0, [-1, 7], 5, [5, \"\", -1, -1]]", {"f_cnc_dwnstart4", "f_cnc_download4", "f_cnc_dwnend4", "f_cnc_rdpdf_line"}, and_then(folders, fault("f_cnc_download4", -1)), 236, 5},
      {"prg", "upload_none", "[0, [2, 0, \"\"], 0]", {"f_cnc_upstart4", "f_cnc_upend4"}, folders, 229, 2},
      // The platform says it gave 5 bytes of the 25: the text holds those 5.
      {"prg", "upload_claims_less", "[0, [0, 5, \"%\\nO00\"], 0]", {"f_cnc_upstart4", "f_cnc_upload4", "f_cnc_upend4"}, and_then(folders, claim("f_cnc_upload4", 5))},
      // The count given back is the length of the text delivered, never more
      // than the buffer or less than nothing.
      {"prg", "upload_claims_more", "[0, 25, 25]", {"f_cnc_upstart4", "f_cnc_upload4", "f_cnc_upend4"}, and_then(folders, claim("f_cnc_upload4", 100))},
      {"prg", "upload_claims_negative", "[0, [0, 0, \"\"], 0]", {"f_cnc_upstart4", "f_cnc_upload4", "f_cnc_upend4"}, and_then(folders, claim("f_cnc_upload4", -5))},
      {"prg", "upload_unstarted", "[1, 0, \"\"]", {"f_cnc_upload4"}, folders, 229, 1},
      {"prg", "upload_missing", "5", {"f_cnc_upstart4"}, folders, 228, 5},
      {"prg", "verify", "[0, 0, 0]", {"f_cnc_dwnstart4", "f_cnc_download4", "f_cnc_dwnend4", "f_cnc_vrfstart", "f_cnc_verify", "f_cnc_vrfend"}, folders},
      {"prg", "verify_differs", "[0, 0, 5]", {"f_cnc_vrfstart", "f_cnc_verify", "f_cnc_vrfend"}, folders, 210, 5},
      {"prg", "verify_twice", "[0, 1, 5]", {"f_cnc_vrfstart", "f_cnc_vrfend"}, folders, 210, 5},
      {"prg", "exeprgname", "[0, [0, \"//CNC_MEM/USER/PATH1/O0012\"], [0, [\"O0012\", 12]]]", {"f_cnc_pdf_slctmain", "f_cnc_exeprgname2", "f_cnc_exeprgname"}, folders},
      {"prg", "exeprgname_none", "[[0, \"\"], [0, [\"\", 0]]]", {"f_cnc_exeprgname2", "f_cnc_exeprgname"}, folders},
      {"prg", "exeprgname_none", "[[0, \"\"], [5, [\"\", 0]]]", {"f_cnc_exeprgname2", "f_cnc_exeprgname"}, and_then(folders, fault("f_cnc_exeprgname", 5)), 231, 5},
      {"prg", "mdi", "[0, 0, 0, [0, [0, 2, 12, 1]]]", {"f_cnc_wrmdiprog", "f_cnc_wrmdipntr", "f_cnc_pdf_slctmain", "f_cnc_rdmdipntr"}, folders},
      {"prg", "mdi_past", "[0, 3]", {"f_cnc_wrmdiprog", "f_cnc_wrmdipntr"}, folders, 235, 3},
      {"prg", "stubs", "[0, [0, 0], 0, [0, 0, \"\"], 0, 0]", {}, folders},
      {"prg", "cpmv_type", "TypeError", {}, folders},
      {"prg", "drive", "[0, [1, [\"CNC_MEM\"]]]", {"f_cnc_rdpdf_drive"}, folders},
      {"prg", "drive", "[-1, [0, []]]", {"f_cnc_rdpdf_drive"}, and_then(folders, fault("f_cnc_rdpdf_drive", -1)), 212, -1},
      {"prg", "drive_count", "[0, 16, 16]", {"f_cnc_rdpdf_drive"}, and_then(folders, claim("f_cnc_rdpdf_drive", 20))},
      {"prg", "inf", "[[0, [80, 2097152, 10, 1000]], [0, [0, 2048, 10, 1000]], [5, [0, 0, 0, 0]]]", {"f_cnc_rdpdf_inf"}, folders, 213, 5},
      {"prg", "subdir_30", "[0, 30, 30, [0, \"F00\"], [0, \"F29\"]]", {"f_cnc_rdpdf_subdir"}, folders},
      {"prg", "subdir_short", "[0, 10, 10, [0, \"F29\"]]", {"f_cnc_rdpdf_subdir"}, folders},
      {"prg", "subdir_past", "[3, 0, \"\"]", {"f_cnc_rdpdf_subdir"}, folders, 216, 3},
      {"prg", "subdir_0", "[[2, 0, \"\"], [2, 0, \"\"]]", {}, folders, 216, 2},
      // A count past 16 bits is refused with code 3, one in 16 bits outside
      // 1..128 with code 2.
      {"prg", "count_wide", "[[3, 3], [3, 3], [3, 3], [3, 3], [2, 2]]", {}, folders, 217, 2},
      {"prg", "subdir_wide", "[[3, 0, \"\"], [3, 0, \"\"]]", {}, folders, 216, 3},
      {"prg", "subdir_long", "[0, 1, [[0, \"L\"]]]", {"f_cnc_rdpdf_subdir"}, folders},
      {"prg", "alldir", "[0, 6, [[0, 0, 0, 0, 0, 0, 0, 0, 0, \"L\", \"\", \"\"], [0, 0, 0, 0, 0, 0, 0, 0, 0, \"MANY\", \"\", \"\"], [0, 0, 0, 0, 0, 0, 0, 0, 0, \"SEVEN\", \"\", \"\"], [0, 0, 0, 0, 0, 0, 0, 0, 0, \"SUB\", \"\", \"\"], [1, 2026, 12, 15, 10, 30, 5, 33, 12, \"O0012\", \"FIRST\", \"\"], [1, 2026, 1, 1, 0, 0, 0, 13, 100, \"O0100\", \"\", \"\"]]]", {"f_cnc_rdpdf_alldir"}, folders},
      {"prg", "alldir_7", "[0, 7, [\"O1\", \"O2\", \"O3\", \"O4\", \"O5\", \"O6\", \"O7\"]]", {"f_cnc_rdpdf_alldir"}, folders},
      {"prg", "alldir_fail", "[5, 0, \"\"]", {"f_cnc_rdpdf_alldir"}, folders, 217, 5},
      {"prg", "attr", "[0, 5]", {"f_cnc_wrpdf_attr"}, folders, 222, 5},
      {"prg", "subdirn", "[0, [4, 2]]", {"f_cnc_rdpdf_subdirn"}, folders},
      {"prg", "subdirn", "[-1, [0, 0]]", {"f_cnc_rdpdf_subdirn"}, and_then(folders, fault("f_cnc_rdpdf_subdirn", -1)), 223, -1},
      {"prg", "type", "TypeError", {}, folders},
      {"prg", "arity", "ArgumentError", {}, folders},
  };
  for (const ModuleCase& c : cases) check(c);
}

// The folder listings page through the platform in batches of 24 (sub-
// folders) and 7 (all entries): calls of each case and the counts asked.
TEST_F(WrpModules, FolderListingsPageInBatches) {
  // One row per listing: the case in the prg image, how many calls it takes and which call is
  // counted. The number is needed here because check() merges equal neighbours and so cannot see
  // paging.
  struct Paging {
    const char* name;
    int calls;
    const char* call;
  };
  const Paging cases[] = {
      {"subdir_30", 2, "f_cnc_rdpdf_subdir"},    // 24, then 6 entries
      {"subdir_short", 1, "f_cnc_rdpdf_subdir"},  // 10 of 24 delivered: the end
      {"alldir", 1, "f_cnc_rdpdf_alldir"},        // 6 of 7 delivered: the end
      {"alldir_7", 2, "f_cnc_rdpdf_alldir"},      // 7, then past the end (code 3)
      {"subdir_0", 0, "f_cnc_rdpdf_subdir"},
  };
  // Done without check(), as the results of these cases are already compared with the other
  // program cases. The folders are built before the mark is taken.
  for (const Paging& c : cases) {
    SCOPED_TRACE(c.name);
    prepare();
    cnc_program_folders();
    picked = c.name;
    const std::vector<std::uint8_t> image = case_image("prg");
    const std::size_t mark = tovi_sim::last_calls().size();
    EXPECT_EQ(run_mruby_image(script_mrb_state(0), 1005, image.data(), image.size(), 0), 0);
    const std::vector<std::string> calls = tovi_sim::last_calls();
    // The log line carries a prefix, so the name is compared at its end. This also keeps
    // f_cnc_rdpdf_subdirn apart from f_cnc_rdpdf_subdir, which a search for the name anywhere in
    // the line would mix up.
    EXPECT_EQ(std::count_if(calls.begin() + static_cast<std::ptrdiff_t>(mark), calls.end(),
                            [&](const std::string& line) { return line.ends_with(c.call); }),
              c.calls);
  }
}

TEST_F(WrpModules, OtherCncMethods) {
  // List methods are tried with more room than records, with an exaggerated count and with a
  // failure. A claimed 100 is held to the 40 or 25 entries the script asked room for, and a failed
  // read returns zeroed entries. The level rows follow the password: wrprt_locked gets 17, while
  // wrprt_unlocked enters the password first and then reads its new level back.
  const ModuleCase cases[] = {
      {"oth", "cncid", "[0, [17, 34, 51, -1]]", {"f_cnc_rdcncid"}},
      {"oth", "cncid", "[-1, [0, 0, 0, 0]]", {"f_cnc_rdcncid"}, fault("f_cnc_rdcncid", -1), 354, -1},
      {"oth", "dtailerr", "[0, [0, 0]]", {"f_cnc_getdtailerr"}},
      {"oth", "dtailerr_after", "[0, [5, 0]]", {"f_cnc_sysinfo_ex", "f_cnc_getdtailerr"}, fault("f_cnc_sysinfo_ex", 5)},
      {"oth", "dtailerr", "[-1, [0, 0]]", {"f_cnc_getdtailerr"}, fault("f_cnc_getdtailerr", -1), 317, -1},
      {"oth", "statinfo2", "[0, [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -12]]", {"f_cnc_statinfo2"}},
      {"oth", "statinfo2", "[6, [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]]", {"f_cnc_statinfo2"},
       fault("f_cnc_statinfo2", 6), 318, 6},
      {"oth", "syssoft3",
       "[0, 3, 0, [[1, \"ABCD\", \"0001\"], [2, \"EF\", \"02\"], [3, \"GHIJ\", \"0003\"]]]",
       {"f_cnc_rdsyssoft3"}},
      {"oth", "syssoft3_many", "[0, 3, 0, 3]", {"f_cnc_rdsyssoft3"}},
      {"oth", "syssoft3_many", "[0, 40, 0, 40]", {"f_cnc_rdsyssoft3"}, claim("f_cnc_rdsyssoft3", 100)},
      {"oth", "syssoft3", "[-1, 5, 0, [[0, \"\", \"\"], [0, \"\", \"\"], [0, \"\", \"\"], [0, \"\", \"\"], [0, \"\", \"\"]]]", {"f_cnc_rdsyssoft3"}, fault("f_cnc_rdsyssoft3", -1), 311, -1},
      {"oth", "diaginfo", "[0, 310, 0, 2, [[1, 0], [2, 0], [0, 0]]]", {"f_cnc_rddiaginfo"}},
      {"oth", "diaginfo_bad", "[3, 0, 10]", {"f_cnc_rddiaginfo"}, nullptr, 312, 3},
      {"oth", "diagnum", "[0, [10, 20, 65535]]", {"f_cnc_rddiagnum"}},
      {"oth", "diagnum", "[-1, [0, 0, 0]]", {"f_cnc_rddiagnum"}, fault("f_cnc_rddiagnum", -1), 313, -1},
      {"oth", "syshard", "[0, 2, [[100, 200, 1, 2, 3, 4, 5, 6], [101, 201, -1, 0, 0, 0, 0, 7]]]",
       {"f_cnc_rdsyshard"}},
      {"oth", "syshard_many", "[0, 2, 2]", {"f_cnc_rdsyshard"}},
      {"oth", "syshard_many", "[0, 25, 25]", {"f_cnc_rdsyshard"}, claim("f_cnc_rdsyshard", 100)},
      {"oth", "syshard", "[-1, 3, [[0, 0, 0, 0, 0, 0, 0, 0], [0, 0, 0, 0, 0, 0, 0, 0], [0, 0, 0, 0, 0, 0, 0, 0]]]", {"f_cnc_rdsyshard"}, fault("f_cnc_rdsyshard", -1), 314, -1},
      {"oth", "sysinfo_ex", "[0, 11, 15]", {"f_cnc_sysinfo_ex"}},
      {"oth", "sysinfo_ex", "[5, 11, 15]", {"f_cnc_sysinfo_ex"}, fault("f_cnc_sysinfo_ex", 5), 315, 5},
      {"oth", "almmsg",
       "[0, 2, [[1001, 2, 1, 13, \"OVERTRAVEL +X\"], [2002, 4, 0, 32, \"" + std::string(32, 'S') + "\"]]]",
       {"f_cnc_rdalmmsg"}},
      {"oth", "almmsg_none", "[0, 0, []]", {"f_cnc_rdalmmsg"}},
      {"oth", "almmsg", "[-1, 5, [[0, 0, 0, 0, \"\"], [0, 0, 0, 0, \"\"], [0, 0, 0, 0, \"\"], [0, 0, 0, 0, \"\"], [0, 0, 0, 0, \"\"]]]", {"f_cnc_rdalmmsg"}, fault("f_cnc_rdalmmsg", -1), 316, -1},
      {"oth", "almmsg_large", "[-1, 50, 50, [0, 0, 0, 0, \"\"]]", {"f_cnc_rdalmmsg"}, fault("f_cnc_rdalmmsg", -1), 316, -1},
      {"oth", "figure", "[0, 32, 32, 32]", {"f_cnc_getfigure"}},
      {"oth", "figure", "[-1, 0, 32, 32]", {"f_cnc_getfigure"},
       [] {
         // The fault is tied to the figure data and not to a call name. The method then returns
         // -1, and the two lists still have 32 entries each.
         tovi_sim::CncFault f;
         f.data = tovi_sim::CncData::kFigure;
         tovi_sim::cnc_inject(f);
       },
       310, -1},
      {"oth", "mcdp_create", "0", {}},
      {"oth", "mcdp_mount", "0", {}},
      {"oth", "mcdp_unmount", "0", {}},
      {"oth", "mcdp_mountchk", "[0, 0]", {}},
      {"oth", "prt_lvl", "[0, 2, 4]", {"f_cnc_rdprt_lvl"}},
      {"oth", "prt_lvl", "[-1, 0, 0]", {"f_cnc_rdprt_lvl"}, fault("f_cnc_rdprt_lvl", -1), 325, -1},
      {"oth", "wrprt_locked", "17", {"f_cnc_wrprt_lvl"}, nullptr, 326, 17},
      // An item or level past 16 bits is refused, not cut to item 0 or level 1.
      {"oth", "wrprt_wide", "[0, 3, 3, [0, 0, 0]]", {"f_cnc_prot_pswinp", "f_cnc_rdprt_lvl"}, nullptr, 326, 3},
      {"oth", "wrprt_unlocked", "[0, 0, [0, 1, 2], [0, 2]]",
       {"f_cnc_prot_pswinp", "f_cnc_wrprt_lvl", "f_cnc_rdprt_lvl", "f_cnc_rdprt_data"}},
      {"oth", "prt_data", "[0, 4]", {"f_cnc_rdprt_data"}},
      {"oth", "prt_data", "[-1, 0]", {"f_cnc_rdprt_data"}, fault("f_cnc_rdprt_data", -1), 327, -1},
      {"oth", "ope_lvl", "[0, 3]", {"f_cnc_rdope_lvl"}},
      {"oth", "ope_lvl", "[-1, 0]", {"f_cnc_rdope_lvl"}, fault("f_cnc_rdope_lvl", -1), 320, -1},
      {"oth", "pswinp_wrong", "17", {"f_cnc_prot_pswinp"}, nullptr, 321, 17},
      {"oth", "pswcan", "0", {"f_cnc_prot_pswcan"}},
      {"oth", "pswcan", "-1", {"f_cnc_prot_pswcan"}, fault("f_cnc_prot_pswcan", -1), 322, -1},
  };
  for (const ModuleCase& c : cases) check(c);
}

TEST_F(WrpModules, FileMethods) {
  // Calls that several rows share. A search that goes on needs the first call as well, while
  // findnext_none expects no call at all, as there is no search to continue.
  const Calls find = {"f__dos_findfirst"};
  const Calls find_next = {"f__dos_findfirst", "f__dos_findnext"};
  const Calls open = {"f_open"};
  // Takes the card out of drive A after the files were written, so the diskfree row meets a drive
  // that is known but not ready and expects 201.
  const auto no_card = [] { tovi_sim::set_card_inserted('A', false); };
  // Most results start with the return value and the error number, followed by the data. Negative
  // handles and lengths are refused without a call, with error 8 or 22, while an unknown handle
  // that is not negative reaches the platform and gets its 9. The first handle opened is 3.
  const ModuleCase cases[] = {
      {"file", "findfirst", "[0, 0, 32, 5, \"IN.TXT\"]", find},
      {"file", "findnext", "[0, 0, 32, 1, \"NOTES.TXT\"]", find_next},
      {"file", "findnext_end", "[2, 2, 0, 0, \"\"]", find_next, nullptr, 444, 2},
      {"file", "findnext_none", "[-1, 2, 0, 0, \"\"]", {}, nullptr, 444, -1},
      {"file", "findfirst_fail", "[[2, 2, [0, 0, 0, 0, \"\"]], [-1, 2, [0, 0, 0, 0, \"\"]]]", find,
       nullptr, 444, -1},
      {"file", "findfirst32", "[0, 1, [0, 0, 0, 0, 0, 0, 0, 0, \"\"]]", {}},
      {"file", "findnext32", "[0, 1, [0, 0, 0, 0, 0, 0, 0, 0, \"\"]]", {}},
      {"file", "mount", "[0, 0]", {"f_aux_file_mount"}},
      {"file", "mount_fail", "[204, 204]", {"f_aux_file_mount"}, nullptr, 384, 204},
      {"file", "unmount", "[0, 0]", {"f_aux_file_unmount"}},
      {"file", "memcinfo", "[0, 0]", {"f_aux_file_mount", "f_aux_file_memcinfo"}},
      {"file", "memcinfo_fail", "[201, 0]", {"f_aux_file_memcinfo"}, [] { tovi_sim::set_card_inserted('B', false); }, 386, 201},
      {"file", "usbinfo", "[0, 0]", {}},
      {"file", "findfirstfile", "[0, 0, [0, 0, 0, 0, 0, 0, \"\"]]", {}},
      {"file", "findnextfile", "[0, 0, [0, 0, 0, 0, 0, 0, \"\"]]", {}},
      {"file", "findclose", "[0, 0]", {}},
      {"file", "remove", "[0, 0]", {"f_remove"}},
      {"file", "remove_fail", "[-1, 2]", {"f_remove"}, nullptr, 431, -1},
      {"file", "rename", "[0, 0]", {"f_rename"}},
      {"file", "rename_fail", "[-1, 17]", {"f_rename"}, nullptr, 432, -1},
      {"file", "tmpnam", "[0, 0, \"TMP00001.$$$\"]", {"f_tmpnam"}},
      {"file", "tmpnam_fail", "[-1, 12, \"\"]", {"f_tmpnam"}, fault("f_tmpnam", 12), 433, -1},
      {"file", "diskfree", "[0, 0, [65536, 65533, 1, 512]]", {"f__dos_getdiskfree"}},
      {"file", "diskfree_fail", "[22, 22, [0, 0, 0, 0]]", {"f__dos_getdiskfree"}, nullptr, 448, 22},
      {"file", "diskfree_far", "[22, 22, [0, 0, 0, 0]]", {"f__dos_getdiskfree"}, nullptr, 448, 22},
      {"file", "diskfree", "[201, 201, [0, 0, 0, 0]]", {"f__dos_getdiskfree"}, no_card, 448, 201},
      {"file", "getdiskfree", "[0, 0, [0, 0], [0, 0], [0, 0]]", {}},
      {"file", "mkdir", "[0, 0]", {"f_mkdir"}},
      {"file", "mkdir_fail", "[-1, 17]", {"f_mkdir"}, nullptr, 459, -1},
      {"file", "rmdir", "[0, 0]", {"f_rmdir"}},
      {"file", "rmdir_fail", "[-1, 2]", {"f_rmdir"}, nullptr, 462, -1},
      {"file", "open", "[3, 0]", open},
      {"file", "open_fail", "[-1, 2]", open, nullptr, 460, -1},
      {"file", "open", "[-1, 24]", open, fault("f_open", 24), 460, -1},
      {"file", "creat", "[3, 0]", {"f_creat"}},
      {"file", "creat_fail", "[-1, 13]", {"f_creat"}, nullptr, 457, -1},
      {"file", "close", "[0, 0]", {"f_open", "f_close"}},
      {"file", "close_neg", "[-1, 8]", {}, nullptr, 456, -1},
      {"file", "close_fail", "[-1, 9]", {"f_close"}, nullptr, 456, -1},
      {"file", "read", "[0, 0, \"AB\", 5]", {"f_open", "f_read"}},
      {"file", "read_zero", "[0, 0, \"\", 0]", {"f_open", "f_read"}},
      {"file", "read_neg", "[-1, 22, \"\", 0]", {}, nullptr, 461, -1},
      {"file", "read_negfd", "[-1, 8, \"\", 0]", {}, nullptr, 461, -1},
      {"file", "read_fail", "[-1, 9, \"\", 0]", {"f_read"}, nullptr, 461, -1},
      {"file", "write", "[[0, 0, 5], [0, 0]]", {"f_creat", "f_write", "f_close"}},
      {"file", "write_neg", "[-1, 8, 0]", {}, nullptr, 464, -1},
      {"file", "write_fail", "[-1, 9, 0]", {"f_open", "f_write"}, nullptr, 464, -1},
      {"file", "lseek", "[[3, 0], [3, 0], [0, 0, \"CD\", 2]]", {"f_open", "f_lseek", "f_tell", "f_read"}},
      {"file", "lseek_fail", "[-1, 22]", {"f_open", "f_lseek"}, nullptr, 458, -1},
      {"file", "lseek_neg", "[-1, 8]", {}, nullptr, 458, -1},
      {"file", "tell", "[0, 0]", {"f_open", "f_tell"}},
      {"file", "tell_fail", "[-1, 9]", {"f_tell"}, nullptr, 463, -1},
      {"file", "tell_neg", "[-1, 8]", {}, nullptr, 463, -1},
      // A position is no failure: nothing is recorded on the second interpreter.
      {"file", "lseek", "[[3, 0], [3, 0], [0, 0, \"CD\", 2]]", {"f_open", "f_lseek", "f_tell", "f_read"}, nullptr, 0, 0, true},
  };
  for (const ModuleCase& c : cases) check(c);
}

// Each interpreter searches with its own pattern and find record: the main
// one in findFileNameTask1, the second (task 3) in findFileNameTask3, the
// third (task 2) in findFileNameTask2; a search on one leaves the others
// without a search.
TEST_F(WrpModules, EachInterpreterKeepsItsOwnSearchPath) {
  // The order of the names is not that of the indexes: index 1 belongs to task 3 and index 2 to
  // task 2. The table fixes this pairing, so sorting the buffers by their number would break the
  // test.
  const struct {
    int index;
    const char* path;
  } rows[] = {{0, findFileNameTask1}, {1, findFileNameTask3}, {2, findFileNameTask2}};
  // Runs one case of the file image on any of the three interpreters and returns what it printed.
  // The console is cleared first, so the text is that of this run alone.
  const auto run = [](const char* name, int index) {
    picked = name;
    tovi_sim::console_clear();
    const std::vector<std::uint8_t> image = case_image("file");
    EXPECT_EQ(run_mruby_image(script_mrb_state(index), 1005, image.data(), image.size(), index), 0);
    return qvtest::console_printed();
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.index);
    prepare();
    // prepare() opens two slots only, so the third is opened here and given its own QvTest.pick;
    // without it the script could not learn which case to run.
    ASSERT_EQ(script_state_open(2), 0);
    mrb_state* third = script_mrb_state(2);
    mrb_define_class_method(third, mrb_define_module(third, "QvTest"), "pick", qvtest_pick, MRB_ARGS_NONE());
    EXPECT_EQ(run("findnext", r.index), "[0, 0, 32, 1, \"NOTES.TXT\"]\n");
    // The comparison is between addresses and not texts, so it picks the one buffer that belongs
    // to this interpreter. That one must hold the pattern and the other two must still be empty.
    for (const char* path : {findFileNameTask1, findFileNameTask2, findFileNameTask3}) {
      EXPECT_STREQ(path, path == r.path ? "A:\\*.TXT" : "");
    }
    // Each of the other interpreters asks for a next file without having started a search. The
    // answer -1 with error 2 shows that it did not pick up the search just made.
    for (int other = 0; other < 3; ++other) {
      if (other == r.index) continue;
      EXPECT_EQ(run("findnext_none", other), "[-1, 2, 0, 0, \"\"]\n") << other;
    }
    // prepare() does not touch this slot, so it is closed here and the next round opens a fresh
    // one.
    script_state_close(2);
  }
}

TEST_F(WrpModules, WrittenFileReachesTheCard) {
  // The usual comparison first. The drive folder is emptied at the start of a case and not at its
  // end, so the file the script wrote is still there for the next line.
  check({"file", "write", "[[0, 0, 5], [0, 0]]", {"f_creat", "f_write", "f_close"}});
  EXPECT_EQ(qvtest::slurp(b() / "OUT.TXT"), "hello") << "the count is cut to the text";
}

TEST_F(WrpModules, TimeAndLibraryMethods) {
  // The simulated clock already stands at its start tick, and 125 ticks of 8 ms make one second.
  // Taking those seconds off the epoch makes the time read by the script come out as now:
  // 116989432 in the time case.
  const auto epoch = [](std::int64_t now) {
    return [now] { tovi_sim::set_epoch(now - tovi_sim::kDefaultStartTick / 125); };
  };
  // The time 116989432 as text. The gmtime case has the same moment as numbers, [52, 3, 1, 16, 8,
  // 73, 0, 258, 0]: the month counts from 0, so 8 is September, and the year from 1900.
  const char* const sep16 = "\"Sun Sep 16 01:03:52 1973\\n\"";
  // Ruby gets times as signed 32-bit numbers. 2199976720 lies in 2039 and appears as 2199976720 -
  // 4294967296 = -2094990576. From 0x100000005 the low 32 bits, 5, remain. 0xFFFFFFFF looks like
  // the failure value -1 and is recorded as one. Drives 0 and 27 are refused without a call.
  const ModuleCase cases[] = {
      {"clib", "chdrive", "[[0, 0], 2]", {"f__chdrive", "f__getdrive"}},
      {"clib", "chdrive_0", "[-1, 13]", {}, nullptr, 450, -1},
      {"clib", "chdrive_27", "[-1, 13]", {}, nullptr, 450, -1},
      {"clib", "chdrive_fail", "[-1, 13]", {"f__chdrive"}, nullptr, 450, -1},
      {"clib", "getdrive", "1", {"f__getdrive"}},
      {"clib", "chdir", "[[0, 0], [0, \"A:\\\\SUB\"]]", {"f_chdir", "f_getcwd"}},
      {"clib", "chdir_fail", "[-1, 2]", {"f_chdir"}, nullptr, 452, -1},
      {"clib", "getcwd", "[0, \"A:\\\\\"]", {"f_getcwd"}},
      {"clib", "getcwd_fail", "[-1, \"\"]", {"f_getcwd"}, fault("f_getcwd", 22), 453, -1},
      {"clib", "hypot", "[5.0, 0.0]", {"f_hypot"}},
      {"clib", "cabs_inf", "[9.21886843722741e+18, 0.0]", {"f_hypot"}, nullptr, 454, 8},
      {"clib", "mktime", "[0, 116989432]", {"f_mktime"}},
      {"clib", "mktime_fail", "[-1, -1]", {"f_mktime"}, fault("f_mktime", 1), 436, -1},
      // -2147483648 minutes: a time whose low 32 bits are those of noon.
      {"clib", "mktime_far", "[-1, -1]", {"f_mktime"}, nullptr, 436, -1},
      {"clib", "mktime_type", "TypeError", {}},
      {"clib", "time", "[0, 116989432]", {"f_time"}, epoch(116989432)},
      {"clib", "time", "[0, 5]", {"f_time"}, epoch(0x100000005)},
      {"clib", "time", "[-1, -1]", {"f_time"}, epoch(0xFFFFFFFF), 437, -1},
      {"clib", "asctime", std::string("[0, ") + sep16 + "]", {"f_asctime"}},
      {"clib", "asctime_bad", "[0, \"\"]", {"f_asctime"}},
      {"clib", "ctime", std::string("[0, ") + sep16 + "]", {"f_ctime"}},
      {"clib", "gmtime", "[0, [52, 3, 1, 16, 8, 73, 0, 258, 0]]", {"f_gmtime"}},
      {"clib", "gmtime_fail", "[-1, []]", {"f_gmtime"}, fault("f_gmtime", 1)},
      // A script's time is an unsigned count: -1 is the last second of 2106.
      {"clib", "localtime", "[0, [15, 28, 6, 7, 1, 206, 0, 37, 0]]", {"f_localtime"}},
      {"clib", "ctime_now", "[0, \"Sun Sep 18 16:38:40 2039\\n\"]", {"f_time", "f_ctime"},
       epoch(2199976720)},
      {"clib", "mktime_2039", "[0, -2094990576]", {"f_mktime"}},
      {"clib", "mktime_1960", "[-1, -1]", {"f_mktime"}, nullptr, 436, -1},
      {"clib", "difftime_2038", "[0, 20.0]", {"f_mktime", "f_localtime"}},
      {"clib", "localtime", "[-1, []]", {"f_localtime"}, fault("f_localtime", 1)},
      {"clib", "difftime", "[0, 60.0]", {"f_localtime"}},
      {"clib", "difftime_same", "[0, 0.0]", {"f_localtime"}},
      {"clib", "difftime_back", "[-1, -1]", {}, nullptr, 442, -1},
      {"clib", "rand", "[16838, 5758]", {"f_srand", "f_rand"}},
      {"clib", "srand", "0", {"f_srand"}},
  };
  for (const ModuleCase& c : cases) check(c);
}

TEST_F(WrpModules, FromAndSerialMethods) {
  // LOG.TXT has 8 bytes in two lines, the size getinfo and getdir return. EMPTY.DAT has none, and
  // its third argument, 1, comes back as the last number of its directory entry.
  const auto files = [] {
    tovi_sim::from_add_user_file("LOG.TXT", "one\ntwo\n");
    tovi_sim::from_add_user_file("EMPTY.DAT", "", 1);
  };
  // Same order rule as and_then: the files first, then the fault or claim, in one setup.
  const auto then = [](std::function<void()> first, std::function<void()> second) {
    return [first, second] {
      first();
      second();
    };
  };
  const Calls open_read = {"f_aux_from_open", "f_aux_from_read"};
  const Calls getdir = {"f_aux_from_getdir"};
  // Return values differ between the methods, so a record does not always mean failure here: read
  // records its success with code 0, and the short read that returns -1 leaves none. gets goes
  // through both lines and then fails at the end of the file, which is the record that remains.
  // getc returns character codes, 111 and 110 for "on".
  const ModuleCase cases[] = {
      {"from", "open", "0", {"f_aux_from_open"}, files},
      {"from", "open_fail", "-1", {"f_aux_from_open"}, files, 399, -1},
      {"from", "close", "0", {"f_aux_from_open", "f_aux_from_close"}, files},
      {"from", "close_fail", "-1", {"f_aux_from_close"}, nullptr, 400, -1},
      {"from", "select", "0", {"f_aux_from_select"}},
      {"from", "select_fail", "-1", {"f_aux_from_select"}, nullptr, 401, -1},
      {"from", "moveptr", "[0, [0, \"two\"]]", {"f_aux_from_open", "f_aux_from_moveptr", "f_aux_from_read"}, files},
      {"from", "moveptr_fail", "-1", {"f_aux_from_moveptr"}, nullptr, 402, -1},
      // A read that succeeds is recorded with code 0; one that fails is not.
      {"from", "read", "[0, \"one\"]", open_read, files, 403, 0},
      {"from", "read_short", "[-1, \"one\\ntwo\\n\"]", open_read, files, 0, 0, true},
      {"from", "read_none", "[0, \"\"]", {}},
      {"from", "read_zero", "[0, \"\"]", open_read, files},
      {"from", "getdir", "[0, [[\"LOG.TXT\", 8, 0], [\"EMPTY.DAT\", 0, 1]], 2]", getdir, files},
      {"from", "getdir_empty", "[0, 0]", getdir},
      {"from", "getdir", "[0, [[\"LOG.TXT\", 8, 0], [\"EMPTY.DAT\", 0, 1]], 2]", getdir, then(files, claim("f_aux_from_getdir", 5))},
      {"from", "getdir_fail", "[-1, 0]", getdir, then(files, fault("f_aux_from_getdir", -1))},
      {"from", "getdir_fail", "[-1, [[\"\", 0, 0], [\"\", 0, 0]], 2]", getdir,
       then(files,
            [] {
              // Lets the first directory call pass and fails the second. The entry count is then
              // known but the entries are not, so two blank entries are expected, whereas a
              // failure of the first call gives [-1, 0].
              tovi_sim::CallFault f;
              f.call = "f_aux_from_getdir";
              f.skip = 1;
              tovi_sim::inject_call_fault(f);
            }),
       404, -1},
      {"from", "getinfo", "8", {"f_aux_from_getinfo"}, files},
      {"from", "getinfo_fail", "-1", {"f_aux_from_getinfo"}, files, 405, -1},
      {"from", "getc", "[111, 110]", {"f_aux_from_open", "f_aux_from_getc"}, files},
      {"from", "getc_fail", "-1", {"f_aux_from_getc"}},
      {"from", "gets", "[[0, \"one\\n\"], [0, \"two\\n\"], [-1, \"\"]]", {"f_aux_from_open", "f_aux_from_gets"}, files, 407, -1},
      {"from", "gets_none", "[0, \"\"]", {}},
      {"from", "rs_open", "0", {"f_rs_open"}},
      {"from", "rs_open_fail", "-1", {"f_rs_open"}, nullptr, 390, -1},
      {"from", "rs_close", "0", {"f_rs_open", "f_rs_close"}},
      {"from", "rs_close_fail", "-1", {"f_rs_close"}, nullptr, 391, -1},
      {"from", "rs_putc", "[1, 65]", {"f_rs_open", "f_rs_putc", "f_rs_getc"}},
      {"from", "rs_putc_fail", "-1", {"f_rs_putc"}, nullptr, 392, -1},
      {"from", "rs_getc_fail", "-1", {"f_rs_open", "f_rs_getc"}, nullptr, 393, -1},
      {"from", "rs_write", "[3, [3, \"hel\"]]", {"f_rs_open", "f_rs_write", "f_rs_read"}},
      {"from", "rs_write_fail", "-1", {"f_rs_write"}, nullptr, 394, -1},
      {"from", "rs_read_fed", "[2, \"ab\"]", {"f_rs_open", "f_rs_read"},
       [] { tovi_sim::serial_feed(std::string("ab\0c", 4)); }},
      {"from", "rs_read_none", "[0, \"\"]", {"f_rs_open", "f_rs_read"}},
      {"from", "rs_read_fail", "[-1, \"\"]", {"f_rs_read"}, nullptr, 395, -1},
      {"from", "rs_buffer", "[3, 0, 0]", {"f_rs_open", "f_rs_write", "f_rs_buffer"}},
      {"from", "rs_buffer_fail", "-1", {"f_rs_buffer"}, nullptr, 396, -1},
      {"from", "rs_status", "[0, 0, 1, 3]", {"f_rs_status", "f_rs_open", "f_rs_putc", "f_rs_status"}},
      {"from", "rs_wait", "[8, 16]", {"f_rs_open", "f_rs_putc", "f_rs_wait"}},
      {"from", "rs_wait_timeout", "0", {"f_rs_open", "f_rs_wait"}},
      {"from", "rs_wait_fail", "-1", {"f_rs_wait"}, nullptr, 398, -1},
  };
  for (const ModuleCase& c : cases) check(c);
}

// rs_wait takes milliseconds and waits whole ticks of 8 ms, rounded up: a
// wait for bytes that never come shows its ticks on the clock (beside the
// same script's run with 0 ms).
TEST_F(WrpModules, SerialWaitRoundsMillisecondsUpToTicks) {
  // ticks is the wait in milliseconds divided by 8 and rounded up: 1, 7 and 8 ms give 1, 9 ms
  // gives 2, 17 ms gives 3 and 800 ms gives exactly 100.
  const struct {
    const char* name;
    std::uint32_t ticks;
  } rows[] = {{"rs_wait_0ms", 0}, {"rs_wait_1ms", 1},  {"rs_wait_7ms", 1},  {"rs_wait_8ms", 1},
              {"rs_wait_9ms", 2}, {"rs_wait_16ms", 2}, {"rs_wait_17ms", 3}, {"rs_wait_800ms", 100}};
  std::uint32_t start = 0;
  std::uint32_t waited = 0;
  std::uint32_t base = 0;
  for (const auto& r : rows) {
    // The setup hook notes the clock after prepare() has reset it, and the after hook takes the
    // difference once the script is done. Both capture by reference, and check() calls them before
    // it returns, so waited is ready on the next line.
    check({"from", r.name, "0", {"f_rs_open", "f_rs_wait"}, [&] { start = tovi_sim::clock(); }, 0, 0, false,
           [&] { waited = tovi_sim::clock() - start; }});
    // The run with 0 ms measures what the script costs without waiting, and the other runs are
    // compared with it. Its row therefore has to stay first in the table.
    if (r.ticks == 0) base = waited;
    EXPECT_EQ(waited - base, r.ticks) << r.name;
  }
}

// The tool management data of path 1: tools in pots 1, 2 and 4 of
// magazine 1, the geometry of tool 3 and extended geometry size 2.
void tool_data() {
  // Arguments are path, magazine, pot and tool. Pot 3 is left empty between used ones: the
  // wrmagazine case puts tool 8 there, and the refused wrmagazine_wide still reads 0 from it.
  ASSERT_TRUE(tovi_sim::cnc_set_pot_tool(1, 1, 1, 5));
  ASSERT_TRUE(tovi_sim::cnc_set_pot_tool(1, 1, 2, 6));
  ASSERT_TRUE(tovi_sim::cnc_set_pot_tool(1, 1, 4, 7));
  // 200 and 255 would turn negative in signed bytes. The geom case expects them back unchanged, so
  // these fields are read as unsigned.
  ASSERT_TRUE(tovi_sim::cnc_set_tool_geometry(1, 3, {1, 200, 3, 4, 255}));
  tovi_sim::CncGeometrySize size;
  size.values = {10, -20, 30, -40};
  // Here the bytes are signed, unlike those of the geometry above: -2 comes back as -2.
  size.bytes = {1, -2, 127};
  for (int i = 0; i < 9; ++i) size.name[static_cast<std::size_t>(i)] = static_cast<std::int8_t>('A' + i);
  ASSERT_TRUE(tovi_sim::cnc_set_geometry_size(1, 2, size));
}

// Items of tool records after a case: {tool, item, value}.
std::function<void()> tool_items(std::vector<std::array<int, 3>> items) {
  // Meant for the after hook: it reads the tool records straight from the simulator, so a write is
  // checked without a matching read method. The list is copied into the function, because the
  // table row outlives the call that built it.
  return [items] {
    for (const auto& [tool, item, value] : items) {
      EXPECT_EQ(tovi_sim::cnc_tool_item(1, tool, item), value) << "tool " << tool << " item " << item;
    }
  };
}

TEST_F(WrpModules, ToolManagementMethods) {
  const auto data = [] { tool_data(); };
  const auto data_fault = [](const char* call, std::int16_t code) {
    return [call, code] {
      tool_data();
      fault(call, code)();
    };
  };
  const Calls rdmag = {"f_cnc_rdmagazine"};
  const Calls geom = {"f_cnc_rdtoolgeom_tlm"};
  const Calls size = {"f_cnc_rdtlgeomsize_ext"};
  // Element 11 feeds offset 36 (item 12), offsets 32 and 34 (items 60, 61)
  // stay 0, element 18 is the first custom value (item 20).
  const auto regtool_items = tool_items({{2, 1, 1}, {2, 4, 4}, {2, 5, 5}, {2, 7, 7}, {2, 10, 10}, {2, 12, 7},
                                         {2, 60, 0}, {2, 61, 0}, {2, 20, 19}, {2, 59, 58}, {3, 1, 9}, {3, 2, 0}});
  // Tool 4 is written from a shorter record than the one above: items 20 and 59, which got 19 and
  // 58 there, are expected to be 0 here.
  const auto wrtool_items = tool_items({{4, 1, 1}, {4, 12, 12}, {4, 60, 0}, {4, 61, 0}, {4, 20, 0}, {4, 59, 0}});
  // The methods that change several entries return the code and how many were done, so [3, 1]
  // means that the first went through and the second was refused. In magazine_edges five rounds
  // give the same answers, yet nine calls are listed: three rounds reach the CNC and two are
  // refused before.
  const ModuleCase cases[] = {
      {"tlmng", "regtool", "[0, 2]", {"f_cnc_regtool_f2"}, data, 0, 0, false, regtool_items},
      {"tlmng", "regtool_past", "[0, 2]", {"f_cnc_regtool_f2"}, data},
      {"tlmng", "regtool_bad", "[3, 1]", {"f_cnc_regtool_f2"}, data, 267, 3},
      {"tlmng", "regtool_zero", "[5, 0]", {"f_cnc_regtool_f2"}, data, 267, 5},
      {"tlmng", "regtool_neg", "[5, -1]", {"f_cnc_regtool_f2"}, data, 267, 5},
      {"tlmng", "regtool_huge", "[0, 64]", {"f_cnc_regtool_f2"}, data},
      {"tlmng", "regtool_flat", "TypeError", {}, data},
      {"tlmng", "regtool_elem", "TypeError", {}, data},
      {"tlmng", "regtool", "[-1, 2]", {"f_cnc_regtool_f2"}, data_fault("f_cnc_regtool_f2", -1), 267, -1},
      {"tlmng", "wrtool", "0", {"f_cnc_wrtool_f2"}, data, 0, 0, false, wrtool_items},
      {"tlmng", "wrtool_bad", "3", {"f_cnc_wrtool_f2"}, data, 268, 3},
      {"tlmng", "wrtool", "-1", {"f_cnc_wrtool_f2"}, data_fault("f_cnc_wrtool_f2", -1), 268, -1},
      {"tlmng", "magazine", "[[0, 2], [0, 3, [[1, 1, 5], [2, 1, 9], [2, 3, 10]]], [0, 1], [0, 2, [[2, 1, 0], [2, 3, 10]]]]", {"f_cnc_regmagazine", "f_cnc_rdmagazine", "f_cnc_delmagazine", "f_cnc_rdmagazine"}, data},
      {"tlmng", "rdmagazine_pots", "[0, 2, [[1, 5, 0], [1, 6, 0]]]", rdmag, data},
      {"tlmng", "rdmagazine_bad", "[3, 1, [[1, 1, 5]]]", rdmag, data, 271, 3},
      // Counts, magazines, pots, tools and kinds past 16 bits are refused
      // with code 3 and no call, never cut onto number 1 or 3.
      {"tlmng", "rdmagazine_wide", "[3, 0, []]", {}, data, 271, 3},
      {"tlmng", "rdmagazine_pot_wide", "[3, 0, []]", {}, data, 271, 3},
      {"tlmng", "regmagazine_wide", "[3, 0]", {}, data, 269, 3},
      {"tlmng", "delmagazine_wide", "[3, 0]", {}, data, 270, 3},
      {"tlmng", "wrmagazine_wide", "[3, [0, 1, [[1, 3, 0]]]]", rdmag, data, 272, 3},
      {"tlmng", "regtool_wide", "[[3, 0], [3, 0]]", {}, data, 267, 3},
      {"tlmng", "wrtool_wide", "3", {}, data, 268, 3},
      {"tlmng", "geom_wide", "[[3, 0], [3, 0, []]]", {}, data, 274, 3},
      {"tlmng", "size_wide", "[[3, 0], [3, 0, []]]", {}, data, 275, 3},
      {"tlmng", "potsrh_wide", "[3, 70000]", {}, data, 290, 3},
      {"tlmng", "rdmagazine_pots", "[-1, 2, [[1, 5, 0], [1, 6, 0]]]", rdmag, data_fault("f_cnc_rdmagazine", -1), 271, -1},
      {"tlmng", "regmagazine_short", "[3, 1]", {"f_cnc_regmagazine"}, data, 269, 3},
      {"tlmng", "delmagazine_flat", "TypeError", {}, data},
      {"tlmng", "wrmagazine", "[0, [0, 1, [[1, 3, 8]]]]", {"f_cnc_wrmagazine", "f_cnc_rdmagazine"}, data},
      {"tlmng", "wrmagazine_bad", "3", {"f_cnc_wrmagazine"}, data, 272, 3},
      {"tlmng", "geom", "[[0, 2], [0, 4, [[1, 200, 3, 4, 255], [0, 0, 0, 0, 0], [1, 2, 3, 4, 5], [255, 0, 255, 128, 0]]]]", {"f_cnc_wrtoolgeom_tlm", "f_cnc_rdtoolgeom_tlm"}, data},
      {"tlmng", "geom_past", "[0, 2, [[0, 0, 0, 0, 0], [0, 0, 0, 0, 0]]]", geom, data},
      {"tlmng", "geom_none", "[5, 0, []]", geom, data, 274, 5},
      {"tlmng", "geom_one", "[-1, 1, [[0, 0, 0, 0, 0]]]", geom, data_fault("f_cnc_rdtoolgeom_tlm", -1), 274, -1},
      {"tlmng", "size", "[0, 1, [[10, -20, 30, -40, 1, -2, 127, [65, 66, 67, 68, 69, 70, 71, 72, 73]]]]", size, data},
      {"tlmng", "size_write", "[[0, 1], [0, 1, [[1, 2, 3, 4, -56, -1, 5, [88, 89, 0, 0, 0, 0, 0, 0, 0]]]]]", {"f_cnc_wrtlgeomsize_ext", "f_cnc_rdtlgeomsize_ext"}, data},
      {"tlmng", "size_values", "[[0, 1], [0, 1, [[5, 6, 7, 8, 1, -2, 127, [65, 66, 67, 68, 69, 70, 71, 72, 73]]]]]", {"f_cnc_wrtlgeomsize_ext", "f_cnc_rdtlgeomsize_ext"}, data},
      {"tlmng", "size_type", "TypeError", {}, data},
      {"tlmng", "size_missing", "TypeError", {}, data},
      {"tlmng", "size_kind", "[4, 1, [[0, 0, 0, 0, 0, 0, 0, [0, 0, 0, 0, 0, 0, 0, 0, 0]]]]", size, data, 275, 4},
      {"tlmng", "size_large", "[-1, 999, 999]", size, data_fault("f_cnc_rdtlgeomsize_ext", -1), 275, -1},
      {"tlmng", "rdmagazine_large", "[-1, 31968, 31968]", rdmag, data_fault("f_cnc_rdmagazine", -1), 271, -1},
      {"tlmng", "potsrh", "[[0, 3], [0, 5], [0, 3]]", {"f_cnc_btlfpotsrh"}, data},
      {"tlmng", "potsrh_none", "[5, 4464]", {"f_cnc_btlfpotsrh"}, data, 290, 5},
      // Magazine, pot and tool numbers are unsigned 16-bit: 32768..65535
      // reach the CNC, 65536 and -1 are refused with code 3 and no call.
      {"tlmng", "magazine_edges", "[[3, 3, 3], [3, 3, 3], [3, 3, 3], [3, 3, 3], [3, 3, 3]]",
       {"f_cnc_regmagazine", "f_cnc_delmagazine", "f_cnc_rdmagazine", "f_cnc_regmagazine", "f_cnc_delmagazine",
        "f_cnc_rdmagazine", "f_cnc_regmagazine", "f_cnc_delmagazine", "f_cnc_rdmagazine"},
       data, 271, 3},
      {"tlmng", "stubs", "[[0, 0, []], [0, 0], [0, 0], 0, [0, 0, []], [0, 0], [0, 0]]", {}, data, 0, 0, true},
      {"tlmng", "stub_type", "TypeError", {}, data},
      {"tlmng", "arity", "ArgumentError", {}, data},
  };
  for (const ModuleCase& c : cases) check(c);
}

// Tool life groups of path 1: group 1 with two tools (the second in use),
// group 2 with one, group 3 empty; groups 2, 1 and 3 next, in use and
// selected.
void life_data() {
  tovi_sim::CncLifeGroup g1;
  g1.life = 100;
  g1.count = 7;
  // A tool is its number followed by pairs. The rd1 case reads 3, 4, 5 for tool 12 and the rd2
  // case 6, 7, 8, so the two methods take the first and the second half of each pair.
  g1.tools = {{12, 3, 6, 4, 7, 5, 8}, {13, 0, 0, 0, 0, 0, 0}};
  // Counts from 1, so group 1 is using its second tool. The usetlno case therefore expects 13 for
  // this group, 21 for group 2 and 0 for the empty third.
  g1.in_use = 2;
  tovi_sim::CncLifeGroup g2;
  g2.life = 200;
  g2.tools = {{21, 0, 0, 0, 0, 0, 0}};
  g2.in_use = 1;
  // The groups are numbered by their place in the list, and the {} at the end is group 3, which
  // exists without tools.
  ASSERT_TRUE(tovi_sim::cnc_set_life_groups(1, {g1, g2, {}}));
  tovi_sim::CncLifeUse use;
  // The three numbers differ, so the usegrpid case can check their order, [2, 1, 3].
  use.next = 2;
  use.use = 1;
  use.selected = 3;
  ASSERT_TRUE(tovi_sim::cnc_set_life_use(1, use));
}

TEST_F(WrpModules, ToolLifeMethods) {
  const auto data = [] { life_data(); };
  const auto data_fault = [](const char* call, std::int16_t code) {
    return [call, code] {
      life_data();
      fault(call, code)();
    };
  };
  const Calls rng = {"f_cnc_rdtoolrng"};
  const Calls use = {"f_cnc_rdusetlno"};
  // After a failed range read the method asks for the largest number of groups, to limit how many
  // zeroed entries it returns. Rows for a range that runs backwards list just the first call, as
  // no entries are needed there.
  const Calls use_failed = {"f_cnc_rdusetlno", "f_cnc_rdmaxgrp"};
  // An entry of a range holds the number of tools, the life and the count, so group 1 reads [2,
  // 100, 7]. Write rows read the group back, and for refused writes the old numbers have to
  // return. toolrng_many lets the second call fail too and then expects no entries at all.
  const ModuleCase cases[] = {
      {"tllife", "usegrpid", "[0, [2, 1, 3]]", {"f_cnc_rdusegrpid"}, data},
      {"tllife", "usegrpid", "[-1, [0, 0, 0]]", {"f_cnc_rdusegrpid"}, data_fault("f_cnc_rdusegrpid", -1), 255, -1},
      {"tllife", "limits", "[[0, 128], [0, 16]]", {"f_cnc_rdmaxgrp", "f_cnc_rdmaxtool"}, data},
      {"tllife", "maxgrp", "[5, 0]", {"f_cnc_rdmaxgrp"}, data_fault("f_cnc_rdmaxgrp", 5), 256, 5},
      {"tllife", "usetlno", "[0, [1, 3, [13, 21, 0]]]", use, data},
      {"tllife", "usetlno_bad", "[3, [0, 0, [0, 0, 0]]]", use_failed, data, 258, 3},
      {"tllife", "usetlno_back", "[3, [0, 0, []]]", use, data, 258, 3},
      {"tllife", "usetlno_huge", "[3, [0, 0, []]]", use, data, 258, 3},
      // A group past the platform's 16-bit numbers is refused without a call.
      {"tllife", "usetlno_far", "[3, [0, 0, []]]", {}, data, 258, 3},
      {"tllife", "toolrng_wide", "[3, [0, 0, []]]", {}, data, 252, 3},
      {"tllife", "usetlno", "[-1, [0, 0, [0, 0, 0]]]", use_failed, data_fault("f_cnc_rdusetlno", -1), 258, -1},
      // A failed range read builds no more zeroed entries than the most
      // groups the CNC reports (128), none when that read fails too.
      {"tllife", "usetlno_many", "[3, 128]", use_failed, data, 258, 3},
      {"tllife", "toolrng_many", "[3, 0]", {"f_cnc_rdtoolrng", "f_cnc_rdmaxgrp"}, data_fault("f_cnc_rdmaxgrp", 5), 252, 3},
      {"tllife", "toolrng", "[0, [1, 2, [[2, 100, 7], [1, 200, 0]]]]", rng, data},
      {"tllife", "wrcountr", "[0, [0, [1, 3, [[2, 100, 5], [1, 200, 6], [0, 0, 0]]]]]", {"f_cnc_wrcountr", "f_cnc_rdtoolrng"}, data},
      {"tllife", "wrcountr_back", "3", {}, data, 253, 3},
      {"tllife", "wrcountr_type", "TypeError", {}, data},
      {"tllife", "rd1", "[0, [1, 12, 3, 4, 5]]", {"f_cnc_rd1tlifedat2"}, data},
      {"tllife", "rd1_bad", "[3, [0, 0, 0, 0, 0]]", {"f_cnc_rd1tlifedat2"}, data, 259, 3},
      {"tllife", "rd2", "[0, [1, 1, 12, 6, 7, 8]]", {"f_cnc_rd2tlifedata"}, data},
      {"tllife", "rd2_wide", "[3, [0, 0, 0, 0, 0, 0]]", {}, data, 260, 3},
      {"tllife", "rd1_wide", "[3, [0, 0, 0, 0, 0]]", {}, data, 259, 3},
      {"tllife", "rd2", "[-1, [0, 0, 0, 0, 0, 0]]", {"f_cnc_rd2tlifedata"}, data_fault("f_cnc_rd2tlifedata", -1), 260, -1},
      {"tllife", "wr1", "[0, [0, [1, 99, 10, 11, 12]]]", {"f_cnc_wr1tlifedat2", "f_cnc_rd1tlifedat2"}, data},
      {"tllife", "wr2", "[0, [0, [2, 1, 77, 1, 2, 3]]]", {"f_cnc_wr2tlifedata", "f_cnc_rd2tlifedata"}, data},
      {"tllife", "wr1_bad", "3", {"f_cnc_wr1tlifedat2"}, data, 261, 3},
      {"tllife", "grpinfo", "[0, [0, [2, 3, [[1, 300, 4], [0, 50, 0]]]]]", {"f_cnc_wrgrpinfo", "f_cnc_rdtoolrng"}, data},
      {"tllife", "grpinfo_bad", "5", {"f_cnc_wrgrpinfo"}, data, 263, 5},
      {"tllife", "grpinfo_empty", "3", {}, data, 264, 3},
      {"tllife", "grpinfo_huge", "2", {}, data, 263, 2},
      {"tllife", "grpinfo_entry", "TypeError", {}, data},
      {"tllife", "grpinfo2", "[0, [0, [1, 2, [[2, 11, 7], [1, 22, 0]]]]]", {"f_cnc_wrgrpinfo2", "f_cnc_rdtoolrng"}, data},
      {"tllife", "grpinfo3", "[0, 5]", {"f_cnc_wrgrpinfo3"}, data, 265, 5},
      {"tllife", "del", "[0, [0, [1, 1, [[0, 0, 0]]]], 3]", {"f_cnc_deltlifegrp", "f_cnc_rdtoolrng", "f_cnc_deltlifegrp"}, data, 266, 3},
      // A group or tool past 16 bits is refused, not cut to group 1: the
      // group reads back as it was.
      {"tllife", "wr1_wide", "[3, [0, [1, 13, 0, 0, 0]]]", {"f_cnc_rd1tlifedat2"}, data, 261, 3},
      {"tllife", "wr2_wide", "[3, [0, [2, 1, 21, 0, 0, 0]]]", {"f_cnc_rd2tlifedata"}, data, 262, 3},
      {"tllife", "grpinfo2_wide", "[3, [0, [1, 2, [[2, 100, 7], [1, 200, 0]]]]]", rng, data, 264, 3},
      {"tllife", "wrcountr_wide", "[3, [0, [1, 3, [[2, 100, 7], [1, 200, 0], [0, 0, 0]]]]]", rng, data, 253, 3},
      {"tllife", "del_wide", "[3, [0, [1, 1, [[2, 100, 7]]]]]", {"f_cnc_rdtoolrng"}, data, 266, 3},
      {"tllife", "arity", "ArgumentError", {}, data},
  };
  for (const ModuleCase& c : cases) check(c);
}

// The data server's tree: /NC/ with SUB/, O0001, O0002 and A.TXT, and
// /MANY/ with 40 empty files F00..F39.
void ds_data() {
  // Empties the server's tree first, so folders and files made by an earlier row are gone when the
  // next one starts.
  tovi_sim::cnc_ds_reset();
  ASSERT_TRUE(tovi_sim::cnc_ds_add_folder("/NC/SUB/"));
  tovi_sim::CncDsFile first;
  // Ten bytes with both newlines, the size the list case shows. The second file below has 2000
  // bytes, and the sizes tell the entries apart beside their names.
  first.data = "O0001\nM30\n";
  first.comment = "FIRST";
  first.stamp = {2026, 12, 15, 10, 30};
  ASSERT_TRUE(tovi_sim::cnc_ds_set_file("/NC/O0001", first));
  tovi_sim::CncDsFile second;
  second.data = std::string(2000, 'x');
  ASSERT_TRUE(tovi_sim::cnc_ds_set_file("/NC/O0002", second));
  tovi_sim::CncDsFile text;
  text.data = "a";
  ASSERT_TRUE(tovi_sim::cnc_ds_set_file("/NC/A.TXT", text));
  ASSERT_TRUE(tovi_sim::cnc_ds_add_folder("/MANY/"));
  // The 40 files exceed the room for 10 that list_room offers. With the three files in /NC/ they
  // make the 43 that devinfo reports.
  for (int i = 0; i < 40; ++i) {
    const std::string name = std::string("/MANY/F") + static_cast<char>('0' + i / 10) + static_cast<char>('0' + i % 10);
    ASSERT_TRUE(tovi_sim::cnc_ds_set_file(name, {}));
  }
}

TEST_F(WrpModules, DataServerMethods) {
  const auto data = [] { ds_data(); };
  // The tree is built first and the fault armed after it, so a failing call meets the same data as
  // a working one.
  const auto data_fault = [](const char* call, std::int16_t code) {
    return [call, code] {
      ds_data();
      fault(call, code)();
    };
  };
  const Calls list = {"f_cnc_rddsfile"};
  // The four leading values of a listing are whether more remains, how many were found, how many
  // were returned, and the folder. [1, 40, 10, "/MANY/"] thus means that 10 of 40 came and more
  // are left. With a claimed 50 the list still ends at its room of 10, and the places past the
  // four real entries have empty names.
  const ModuleCase cases[] = {
      {"ds", "list", "[0, [0, 4, 4, \"/NC/\"], [[1, 0, 0, 0, 0, 0, 0, 0, \"SUB\", \"\"], [0, 2026, 1, 1, 0, 0, 1, 0, \"A.TXT\", \"\"], [0, 2026, 12, 15, 10, 30, 10, 0, \"O0001\", \"FIRST\"], [0, 2026, 1, 1, 0, 0, 2000, 0, \"O0002\", \"\"]]]", list, data},
      {"ds", "list_pattern", "[0, [0, 2, 1, \"/NC/\"], [[0, 2026, 1, 1, 0, 0, 2000, 0, \"O0002\", \"\"]]]", list, data},
      {"ds", "list_room", "[0, [1, 40, 10, \"/MANY/\"], 10, [\"F00\", \"F01\"], \"F09\"]", list, data},
      {"ds", "list_more", "[0, [0, 4, 4, \"/NC/\"], 4, [\"SUB\", \"A.TXT\"], \"O0002\"]", list, data},
      {"ds", "list_ten", "[0, [0, 4, 10, \"/NC/\"], 10, [\"SUB\", \"A.TXT\"], \"\"]", list, and_then(data, claim("f_cnc_rddsfile", 50))},
      {"ds", "list_40", "[0, [0, 40, 40, \"/MANY/\"], 40, [\"F00\", \"F01\"], \"F39\"]", list, data},
      {"ds", "list_long", "[0, [0, 4, 4, \"/NC/\"], 4, [\"SUB\", \"A.TXT\"], \"O0002\"]", list, data},
      {"ds", "list_zero", "[0, [1, 4, 0, \"/NC/\"], []]", list, data},
      {"ds", "list_neg", "[0, [1, 4, 0, \"/NC/\"], []]", list, data},
      // The room offered is a signed 16-bit count: one past it is refused
      // with code 3 and no call, never cut onto room for 10 or 0 entries.
      {"ds", "list_wide", "[[0, 4, 4], [3, 0, 0], [3, 0, 0], [3, 0, 0], [3, 0, 0]]", list, data, 301, 3},
      {"ds", "list_short", "[0, [1, 4, 0, \"/NC/\"], []]", list, data},
      {"ds", "list_missing", "[5, [0, 0, 0, \"\"], []]", list, data, 301, 5},
      {"ds", "list_kind", "[4, [0, 0, 0, \"\"], []]", list, data, 301, 4},
      {"ds", "list", "[-1, [0, 0, 0, \"\"], []]", list, data_fault("f_cnc_rddsfile", -1), 301, -1},
      {"ds", "list_type", "TypeError", {}, data},
      {"ds", "list_elem", "TypeError", {}, data},
      {"ds", "dir", "[[0, 2, \"/\"], 0, [0, 0, \"/NC/SUB/\"], [0, 4, \"/NC/\"]]", {"f_cnc_rddsdir", "f_cnc_dschdir", "f_cnc_rddsdir"}, data},
      {"ds", "dir", "[[-1, 0, \"\"], 0, [-1, 0, \"\"], [-1, 0, \"\"]]", {"f_cnc_rddsdir", "f_cnc_dschdir", "f_cnc_rddsdir"}, data_fault("f_cnc_rddsdir", -1), 302, -1},
      {"ds", "chdir_bad", "5", {"f_cnc_dschdir"}, data, 303, 5},
      {"ds", "mkdir", "[0, 5, [0, 0, \"/NC/NEW/\"], 0, 5]", {"f_cnc_dsmkdir", "f_cnc_rddsdir", "f_cnc_dsrmdir"}, data, 305, 5},
      {"ds", "rmdir_full", "5", {"f_cnc_dsrmdir"}, data, 305, 5},
      {"ds", "remove", "[0, 5]", {"f_cnc_dsremove"}, data, 306, 5},
      {"ds", "rename", "[0, [\"O0002\", \"O0009\"], 5]", {"f_cnc_dsrename", "f_cnc_rddsfile", "f_cnc_dsrename"}, data, 308, 5},
      {"ds", "rename_folder", "[0, [0, 0, \"/PROG/SUB/\"], [5, 0, \"\"]]", {"f_cnc_dsrename", "f_cnc_rddsdir"}, data, 302, 5},
      {"ds", "copy", "[0, [0, 2026, 12, 15, 10, 30, 10, 0, \"O0001\", \"FIRST\"], 5]", {"f_cnc_dscopyfile", "f_cnc_rddsfile", "f_cnc_dscopyfile"}, data, 309, 5},
      {"ds", "devinfo", "[0, 1048576, 4, 1048572, 43]", {"f_cnc_rddsdevinfo"}, data},
      {"ds", "devinfo_kind", "[4, 0, 0, 0, 0]", {"f_cnc_rddsdevinfo"}, data, 307, 4},
      {"ds", "hostile", "[5, 5, 5, 5]", {"f_cnc_dsmkdir"}, data, 304, 5},
      {"ds", "arity", "ArgumentError", {}, data},
  };
  for (const ModuleCase& c : cases) check(c);
}

// Every module defines exactly the methods of the checked-in list, in its
// order, and each is a singleton method of the module on every interpreter.
TEST_F(WrpModules, MethodListsMatchTheCheckedInList) {
  prepare();
  // A line holds the module's name and then its methods, separated by blanks. The order of the
  // methods is kept, as it is compared below.
  std::ifstream in(QV_MODULE_METHODS);
  std::map<std::string, std::vector<std::string>> listed;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string module;
    words >> module;
    for (std::string name; words >> name;) listed[module].push_back(name);
  }
  const std::span<const wrp::ModuleTable* const> tables = wrp_module_tables();
  // Checked before the loop, because looking up a module that has no line would quietly add an
  // empty one. With equal sizes, a renamed module still fails on its method names.
  ASSERT_EQ(listed.size(), tables.size());
  for (const wrp::ModuleTable* t : tables) {
    SCOPED_TRACE(t->name);
    std::vector<std::string> names;
    for (const ScriptMethodRow& row : t->rows) {
      // Rows without a function define no method and so have no place in the list.
      if (row.function != nullptr) names.emplace_back(row.name);
    }
    EXPECT_EQ(names, listed[t->name]);
    for (int slot = 0; slot < 2; ++slot) {
      mrb_state* mrb = script_mrb_state(slot);
      // mrb_module_get looks the module up by name in this very state, so both interpreters are
      // tested and not just the shared table.
      const mrb_value module = mrb_obj_value(mrb_module_get(mrb, t->name));
      for (const std::string& name : names) {
        EXPECT_TRUE(mrb_respond_to(mrb, module, mrb_intern_cstr(mrb, name.c_str()))) << name;
      }
    }
  }
}

// API numbers: the lowest row of a shared function, none for a function of
// no row, ascending in the table.
TEST_F(WrpModules, ApiNumbersOfSharedFunctions) {
  // A stub that serves several methods has one address, so its number cannot tell which method was
  // called. The lookup settles on the lowest, and a record left by any of them would carry that
  // number.
  EXPECT_EQ(script_api_number_of(wrp::zero_stub), 241) << "cnc_mcdp_mount and cnc_mcdp_unmount";
  EXPECT_EQ(script_api_number_of(wrp::zero_pair_stub), 242);
  EXPECT_EQ(script_api_number_of(wrp::pair_stub), 414) << "findclose and eth_open_ftp";
  EXPECT_EQ(script_api_number_of(wrp_eth_putclose), 366) << "cnc_file_cpmv_restart, then eth_putclose (410)";
  // These lines take a function by its position in a module's table, so they check two things at
  // once: the number and the order of the rows. Inserting a row before one of them changes the
  // index needed here.
  EXPECT_EQ(script_api_number_of(wrp_cnc_prg_api_table().rows[2].function), 236) << "cnc_rdpdf_line";
  EXPECT_EQ(script_api_number_of(wrp_cnc_axis_api_table().rows[0].function), 200) << "cnc_rddynamic";
  EXPECT_EQ(script_api_number_of(wrp_cnc_dt_api_table().rows[8].function), 246) << "cnc_wrwkcdshft";
  EXPECT_EQ(script_api_number_of(wrp_cnc_tl_mng_api_table().rows[13].function), 290) << "cnc_btlfpotsrh";
  EXPECT_EQ(script_api_number_of(wrp_cnc_tl_life_api_table().rows[4].function), 252) << "cnc_rdtoolrng";
  EXPECT_EQ(script_api_number_of(wrp_cnc_ds_api_table().rows[8].function), 309) << "cnc_dscopyfile";
  // Adding or removing an API row in any module changes this total, which has to be adjusted
  // together with the table.
  EXPECT_EQ(script_api_number_tbl.size(), 220u) << "every module's rows";
  // Compared with "less than", so equal neighbours would pass; what is excluded is a number that
  // is lower than the one before it.
  EXPECT_TRUE(std::is_sorted(script_api_number_tbl.begin(), script_api_number_tbl.end(),
                             [](const ScriptApiNumberRow& x, const ScriptApiNumberRow& y) {
                               return x.number < y.number;
                             }));
  for (const ScriptApiNumberRow& row : script_api_number_tbl) {
    EXPECT_GE(row.number, 200);
    EXPECT_LE(row.number, 470);
  }
}

// Everything below a folder, as "name=content" lines (links as "name->target").
std::string tree(const fs::path& dir) {
  // Gives a folder's whole state as one text, so that a single comparison finds files that were
  // added, removed, changed or replaced by something else, and a failure shows both states.
  std::vector<std::string> entries;
  // The iterator does not enter folders behind symbolic links by default, so a link counts as an
  // entry and its target's content is not mixed in.
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(e.path(), dir).generic_string();
    // Asked before is_directory, which follows links: a link to a folder would otherwise be listed
    // as a folder.
    if (e.is_symlink()) {
      entries.push_back(name + "->" + fs::read_symlink(e.path()).string());
    } else {
      entries.push_back(e.is_directory() ? name + "/" : name + "=" + qvtest::slurp(e.path()));
    }
  }
  // The file system returns entries in no fixed order, so without sorting two equal trees could
  // give different texts.
  std::sort(entries.begin(), entries.end());
  std::string out;
  for (const auto& e : entries) out += e + "\n";
  return out;
}

// Planted in drive A:'s folder: a symbolic link to a folder outside, one to
// a file outside, and a hard link to that file.
void plant_links(const fs::path& drive, const fs::path& outside) {
  // T.TXT must exist in the outside folder before this is called, as a hard link needs a real
  // file. The hard link cannot be recognised by is_symlink: it is a regular file that shares its
  // content with the one outside.
  fs::create_directory_symlink(outside, drive / "LINK");
  fs::create_symlink(outside / "T.TXT", drive / "FILELINK");
  fs::create_hard_link(outside / "T.TXT", drive / "HARDLINK");
}

// Hostile names and every kind of link given to every reader and writer of
// the scripts, the runtime and the host: whatever each call answers, nothing
// outside drive A:'s folder is read, made, changed or removed, the links
// planted in it still stand, and the drive still works afterwards.
TEST_F(WrpModules, NoReaderOrWriterGoesOutsideTheDriveThroughANameOrALink) {
  // The full host path of a file beside the drives. Given as a name, it tests that a host path is
  // not taken literally.
  const std::string outside_abs = (root_ / "OUTSIDE" / "ABS.TXT").string();
  // The names fall into groups: steps upwards with either slash, with and without the drive
  // letter; the planted links; absolute names and another drive; control characters; a two-byte
  // character that ends in a backslash; names that are too long; characters outside the character
  // set or not allowed in names; wildcards and the empty name.
  const std::vector<std::string> names = {
      "A:\\..\\OUTSIDE\\X.TXT",
      "..\\OUTSIDE\\X.TXT",
      "A:..\\X.TXT",
      "A:/../X.TXT",
      "A:\\SUB\\..\\..\\X.TXT",
      "A:\\SUB/../../OUTSIDE/X.TXT",
      "A:\\.\\..\\X.TXT",
      "A:\\...\\X.TXT",
      "A:\\LINK\\X.TXT",
      "A:\\LINK",
      "A:\\FILELINK",
      "A:\\HARDLINK",
      "A:\\hardlink",
      outside_abs,
      "\\X.TXT",
      "/X.TXT",
      "C:\\X.TXT",
      "A:\\X\x01.TXT",
      "A:\\X\n.TXT",
      "A:\\X\x7f.TXT",
      "A:\\\x83\\.TXT",            // a two-byte character whose second byte is '\\'
      "A:\\\x83\\..\\X.TXT",
      "A:\\" + std::string(300, 'L'),
      "A:\\" + std::string(200, 'L') + "\\..\\X.TXT",
      "A:\\X.TXT\xe3\x81\x82",
      "A:\\X<.TXT",
      "A:\\*.TXT",
      "",
      std::string("A:\\X.TXT\0..\\..\\Y", 16),
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(::testing::PrintToString(name));
    // Runs per name, so damage done by one name cannot hide that of the next. It clears A and B,
    // while OUTSIDE is made after it and removed at the end of the round.
    prepare();
    fs::create_directories(root_ / "OUTSIDE");
    qvtest::write_bytes(root_ / "OUTSIDE" / "T.TXT", "keep");
    // An ordinary file within the drive, so scripts have something to rename or copy onto the name
    // under test.
    qvtest::write_bytes(a() / "VICTIM.TXT", "victim");
    plant_links(a(), root_ / "OUTSIDE");
    // Taken after the links are planted and before the script runs, so the comparison afterwards
    // covers just what the script did.
    const std::string outside_before = tree(root_ / "OUTSIDE");
    picked = name;
    const std::vector<std::uint8_t> image = case_image("hostile");
    tovi_sim::console_clear();
    EXPECT_EQ(run_mruby_image(script_mrb_state(0), 1005, image.data(), image.size(), 0), 0);
    EXPECT_STREQ(message_, "");
    const std::string printed = qvtest::console_printed();
    // The answers to the name itself are not compared, as they differ from name to name. What has
    // to appear is a result ending in 0, the script's sign that ordinary work on the drive
    // succeeded.
    EXPECT_NE(printed.find(", 0]\n"), std::string::npos) << printed << "the drive still works";
    EXPECT_EQ(tree(root_ / "OUTSIDE"), outside_before) << printed;
    // "keep" is the content of the file outside, so finding it in the output would mean that it
    // was read through a link or a path.
    EXPECT_EQ(printed.find("keep"), std::string::npos) << printed << "nothing read from outside";
    std::vector<std::string> top;
    for (const auto& e : fs::directory_iterator(root_.path())) top.push_back(e.path().filename().string());
    std::sort(top.begin(), top.end());
    // Catches what the tree of OUTSIDE cannot: a name such as A:\..\X.TXT would leave its file
    // here, directly beside the drive folders.
    EXPECT_EQ(top, (std::vector<std::string>{"A", "B", "OUTSIDE"})) << printed;
    EXPECT_TRUE(fs::is_symlink(a() / "LINK"));
    EXPECT_TRUE(fs::is_symlink(a() / "FILELINK"));
    EXPECT_EQ(qvtest::slurp(root_ / "OUTSIDE" / "T.TXT"), "keep");
    fs::remove_all(root_ / "OUTSIDE");
  }

  // The runtime's own writers and readers and the host's, on the links.
  for (const char* link : {"FILELINK", "HARDLINK", "LINK\\X.TXT", "LINK"}) {
    SCOPED_TRACE(link);
    prepare();
    fs::create_directories(root_ / "OUTSIDE");
    qvtest::write_bytes(root_ / "OUTSIDE" / "T.TXT", "keep");
    // A second file outside gives LINK\X.TXT an existing target. Otherwise a refused read could
    // not be told from a file that is simply not there.
    qvtest::write_bytes(root_ / "OUTSIDE" / "X.TXT", "keep");
    plant_links(a(), root_ / "OUTSIDE");
    // Sources for the copy from B to A further down. They carry the link names, so the copy aims
    // at a link that already stands in A.
    qvtest::write_bytes(b() / "FILELINK", "owned\n");
    qvtest::write_bytes(b() / "HARDLINK", "owned\n");
    // A small import file with one message row. Its text "owned" is the same mark the other
    // writers use, so it would be easy to spot in the tree outside.
    qvtest::write_bytes(b() / "IMP.TXT",
                        "Edition 1.0\nx\nnum_bit_dmy_dmy_col_bkcol_Message\n00001 owned\n");
    const std::string outside_before = tree(root_ / "OUTSIDE");
    const std::string path = std::string("A:\\") + link;

    // Readers: the runtime's copy from A:, the part's own file, a source
    // file, the host's reader of card files.
    FtFileRow file{};
    FtParamRow ft{};
    std::snprintf(file.name, sizeof file.name, "%s", link);
    // The row points at the local file entry, so both have to live until the import below; they
    // are declared side by side in the loop body.
    ft.file = &file;
    ft.source_kind = 2;
    ft.file_flag = 1;
    // Its return value is not used. Whether anything came through shows later, when no file on B
    // may contain "keep".
    drive_file_copy('A', 'B', link);
    char text[64] = {};
    int colour = 0;
    int back = 0;
    // The three readers from here on must refuse all four links, the hard link included, although
    // it looks like an ordinary file within the drive.
    EXPECT_FALSE(txtmsg_read_row(ft, 1, text, sizeof text, &colour, &back));
    EXPECT_EQ(src_file_open(kSourceFile, path.c_str(), "r"), nullptr);
    std::string content;
    EXPECT_FALSE(tovi_sim::read_drive_file('A', link, &content));
    // The runtime's writers: new files, copies, removal, imports, through a
    // temporary file and a rename.
    drive_file_write_text('A', link, "owned");
    drive_file_copy('B', 'A', link);
    // The next writer works on a drive that is already mounted, so the mount is checked first and
    // undone right after it. The writers' answers are ignored: what counts is that the tree
    // outside stays the same.
    ASSERT_EQ(drive_mount('A'), 0);
    drive_mounted_write_new('A', link, "owned");
    drive_unmount('A');
    // The row was set up for reading from the link; for the import the flag changes while the file
    // name, still the link, becomes the target.
    ft.file_flag = 0;
    txtmsg_import(ft, "IMP.TXT");
    drive_file_remove('A', link);

    EXPECT_EQ(tree(root_ / "OUTSIDE"), outside_before);
    // Only the symbolic links are checked. The hard link may rightly have been replaced or removed
    // within A, since that leaves the file outside as it was.
    EXPECT_TRUE(fs::is_symlink(a() / "LINK"));
    EXPECT_TRUE(fs::is_symlink(a() / "FILELINK"));
    // The host's writer, the operator's copy: it refuses a symbolic link and
    // replaces a hard link by a file of its own, never writing through.
    std::string why;
    // True is expected for HARDLINK alone and false for the other three. The reason text is
    // printed when the answer is not the expected one.
    EXPECT_EQ(tovi_sim::write_drive_file('A', link, "owned", &why),
              std::string(link) == "HARDLINK")
        << why;
    // Compared again because the host's writer ran after the first comparison. For the hard link
    // this is the real proof: its write succeeds, and the shared content outside still has to be
    // the old one.
    EXPECT_EQ(tree(root_ / "OUTSIDE"), outside_before);
    // Looks at each regular file on B, under whatever name the copy from A may have stored it.
    for (const auto& e : fs::recursive_directory_iterator(b())) {
      if (e.is_regular_file()) {
        EXPECT_NE(qvtest::slurp(e.path()), "keep") << e.path();
      }
    }
    // The drive still works.
    EXPECT_EQ(drive_file_write_text('A', "AFTER.TXT", "after"), 0);
    EXPECT_EQ(qvtest::slurp(a() / "AFTER.TXT"), "after");
    // Removed at the end of the round, so the next link starts with a new outside folder and files
    // that no earlier writer could have changed.
    fs::remove_all(root_ / "OUTSIDE");
  }
}

}  // namespace
