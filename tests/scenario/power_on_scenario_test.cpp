// Scenario tests of the power-on sequence: quvane-sim runs the runtime as it
// ships on the power-on fixture (tests/fixtures/poweron) and on variants of
// it, one process per run, with the battery-backed section in a file.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/printed_text.h"
#include "support/text_container.h"
#include "tools/subprocess.h"
#include "test_paths.h"

namespace fs = std::filesystem;

namespace {

// After power-on the main loop sets graphics up and the start-up group
// clears the screen: each starts the text console once more.
const std::string kGroupStartConsole = "\x1b[>5h\x1b[>5h";

// Offsets in the battery-backed section.
constexpr std::size_t kSramSize = 19884;
constexpr std::size_t kSramInfo = 4;
constexpr std::size_t kMonInfo = 32;
constexpr std::size_t kOpeStat = 120;
constexpr std::size_t kBlinkReserved = 124;
constexpr std::size_t kQvprmcntl = 128;
constexpr std::size_t kTraceFlags = kQvprmcntl + 41;
constexpr std::size_t kLogBlock = 4232;
constexpr std::size_t kDateFormat = 18744;
constexpr std::size_t kHisFileNum = 18748;
constexpr std::size_t kReserve = 18760;
constexpr std::size_t kRsvLong = 18856;
constexpr char kSignature[] = "K42C-7730-R204-0001";

// What the machine file changes from the simulated controller's factory
// values.
struct MachineSpec {
  std::map<int, std::string> parameters;  // entries by number
  std::string standins;                   // YAML of the standins map, empty for the defaults
};

std::string machine_text(const MachineSpec& m) {
  std::string text;
  if (!m.parameters.empty()) text += "cnc:\n  parameters:\n";
  for (const auto& [number, entry] : m.parameters) text += "    - " + entry + "\n";
  if (!m.standins.empty()) text += "standins: " + m.standins + "\n";
  return text;
}

// The battery-backed section of an earlier power-on: signature, and the
// start-up trace wanted (byte 41 of Qvprmcntl, bit 0).
std::string sram_with_trace() {
  std::string s(kSramSize, '\0');
  s.replace(kSramInfo, sizeof kSignature, kSignature, sizeof kSignature);
  s[kTraceFlags] = 0x01;
  return s;
}

class PowerOnScenario : public ::testing::Test {
 protected:
  // The members of the fixture folder, by their stored (upper-case) names.
  static std::map<std::string, std::string> fixture() {
    return qvtest::folder_members(POWERON_FIXTURE_DIR);
  }

  std::string container(const std::map<std::string, std::string>& members) {
    return qvtest::write_container(members, dir_ / "DATA.MEM");
  }

  // One power-on; sram names the section's file (empty: none).
  qvtest::ProcessResult run(const std::string& data, const MachineSpec& machine,
                            const std::string& scenario, const std::string& sram = "") {
    qvtest::write_bytes(dir_ / "m.yaml", machine_text(machine));
    qvtest::write_bytes(dir_ / "s.yaml", scenario);
    std::vector<std::string> argv{QUVANE_SIM,
                                  "--out",
                                  out().string(),
                                  "--data",
                                  data,
                                  "--lib",
                                  LIB_DIR,
                                  "--machine",
                                  (dir_ / "m.yaml").string(),
                                  "--scenario",
                                  (dir_ / "s.yaml").string()};
    if (!sram.empty()) {
      argv.push_back("--sram");
      argv.push_back(sram);
    }
    qvtest::ProcessResult r = qvtest::run_process(argv, {}, 120);
    EXPECT_FALSE(r.timed_out);
    return r;
  }

  fs::path out() const { return dir_ / "out"; }
  std::string console() const { return qvtest::slurp(out() / "console.txt"); }
  // The console holds `power_on` byte for byte, then the start of the text
  // console by the main loop and the start-up group, and after that only
  // escapes (each redraw of the group resets the console attributes).
  void expect_console(const std::string& power_on) const {
    const std::string text = console();
    const std::string head = power_on + kGroupStartConsole;
    ASSERT_EQ(text.substr(0, head.size()), head);
    EXPECT_EQ(qvtest::printed_text(text.substr(head.size())), "");
  }
  fs::path sram_path() const { return dir_ / "sram.bin"; }
  std::string sram() const { return qvtest::slurp(sram_path()); }

  qvtest::ScratchDir dir_;
};

const char kTraceConsole[] =
    "START-----QUVANE(POWER-ON)\n"
    "StatusBK1 drmTask3Stat=000042\n"
    "START     ZELE_mdi_disable2()\n"
    "END\n"
    "CHECK     GetBack1Error()\n"
    "NoError   GetBack1Error()\n"
    "READ      int_envfile_read()\n"
    "PMC-Init  CreatPMCAreaTable()\n"
    "PMC-end   CreatPMC_DIOArea()\n"
    "READ      ReadMltLngMg()\n"
    "WAIT      drmReqInitSram==TRUE\n"
    "\n"
    "\n"
    "SET       MakeQVPrmTbl()\n"
    "START     call_aux_from_init()\n"
    "START     InitAutoChange()\n"
    "START     InitCtrlFunction()\n"
    "StatusBK1 drmTask3Stat=000042\r\n"
    "SET       Path Information\n"
    "SET       Start-up SCREEN\n"
    "SET       ZELE_setuserskey()\n"
    "READ      color_data_read2()\n"
    "MAKE      Memory Area for Screens\n"
    "MAKE      MakeScreenNameTbl()\n"
    "MAKE      aux_mdi_altmatrix\n"
    "END       aux_mdi_repeat()\n"
    "StatusBK1 drmTask3Stat=000042\n"
    "END  -----QUVANE(POWER-ON)->>On Start-up screen\x1b[>5h";

TEST_F(PowerOnScenario, TraceOnRunsEveryStepInOrderAndSetsTheScreenFlagsOfEveryPath) {
  qvtest::write_bytes(sram_path(), sram_with_trace());
  MachineSpec m;
  m.standins = "{task3: {status: 42}}";
  const qvtest::ProcessResult r =
      run(POWERON_FIXTURE, m,
          "ticks: 500\n"
          "steps:\n"
          "  - wait: 100\n"
          "  - expect:\n"
          "      console_sequence:\n"
          "        - \"START-----QUVANE(POWER-ON)\"\n"
          "        - \"CHECK     GetBack1Error()\"\n"
          "        - \"NoError   GetBack1Error()\"\n"
          "        - \"WAIT      drmReqInitSram==TRUE\"\n"
          "        - \"SET       MakeQVPrmTbl()\"\n"
          "        - \"START     InitCtrlFunction()\"\n"
          "        - \"SET       Path Information\"\n"
          "        - \"MAKE      Memory Area for Screens\"\n"
          "        - \"END       aux_mdi_repeat()\"\n"
          "        - \"END  -----QUVANE(POWER-ON)->>On Start-up screen\"\n"
          "  - expect: {cnc: {param: 8650, value: 0x26}}\n",
          sram_path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  // Everything the trace printed, byte for byte.
  expect_console(kTraceConsole);
}

TEST_F(PowerOnScenario, TraceOffPrintsOnlyTheConsoleEscape) {
  // A section with its signature but without the trace wanted.
  std::string s = sram_with_trace();
  s[kTraceFlags] = 0;
  qvtest::write_bytes(sram_path(), s);
  const qvtest::ProcessResult r =
      run(POWERON_FIXTURE, {}, "steps:\n  - wait: 100\n", sram_path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  expect_console("\x1b[>5h");
}

TEST_F(PowerOnScenario, ASequenceOutOfOrderFails) {
  qvtest::write_bytes(sram_path(), sram_with_trace());
  const qvtest::ProcessResult r =
      run(POWERON_FIXTURE, {},
          "steps:\n"
          "  - wait: 100\n"
          "  - expect: {console_sequence: [\"SET       Path Information\", "
          "\"SET       MakeQVPrmTbl()\"]}\n",
          sram_path().string());
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("text #2 \"SET       MakeQVPrmTbl()\" is in no line after"),
            std::string::npos)
      << r.err;
}

// ---- fatal stops: one process each ----

struct FatalCase {
  const char* what;
  std::map<std::string, const char*> members;  // replaced, or dropped when null
  std::map<int, const char*> parameters;       // replaced, or removed when null
  const char* standins;
  std::vector<std::string> lines;  // console lines in order, before the fatal screen's
                                   // (whose screen name depends on how far power-on got)
  std::uint32_t ticks = 200;
};

TEST_F(PowerOnScenario, EveryFatalStepEndsOnItsMessageAndTheFatalScreen) {
  const FatalCase cases[] = {
      {"Screen.inf missing",
       {{"SCREEN.INF", nullptr}},
       {},
       "",
       {"Multi display information table make error."}},
      {"AUTOCHG.TXT missing",
       {{"AUTOCHG.TXT", nullptr}},
       {},
       "",
       {"Auto change screen table make error."}},
      {"range-colour member with a data type outside 0 to 5",
       {{"RNGCOLOR.TXT", "2\n3 0 10 20 30 0 0 0 0\n1 6 100 0 0 0 0 0 0\n"}},
       {},
       "",
       {"Range color table make error."}},
      {"pattern member missing",
       {{"QV_PAT.DAT", nullptr}},
       {},
       "",
       {"Pattern data read error."}},
      {"more group screens than SCREEN2.INF counts",
       {{"SCREEN2.INF", "1\nMAIN 1\n"}},
       {},
       "",
       {"Multi display information table make error."}},
      {"no-action member with a dynamic slot it does not declare",
       {{"NOACTTBL.INF", "1 0\n-9 100 0 1\n"}},
       {},
       "",
       {"No Action information table make error.", "errprint2 -3"}},
      {"malformed language member",
       {{"MLTLNGMG.TXT", "1 0 0 0\nno quoted name\n"}},
       {},
       "",
       {"MLTLNGMG.TXT read error."}},
      {"language without its index member",
       {{"MLTLNGMG.TXT", "1 0 0 0\n\"English\" -1 0 -1 0 0 EN E\nIDX00000.BIN 4 0\n"}},
       {},
       "",
       {"LANGUAGE FILE read error."}},
      {"background task error",
       {},
       {},
       "{background: {status: 7, error1: 11, error2: -2}}",
       {"BACK1 TASK Error.", "errprint2 7", "errprint2 11", "errprint2 -2"}},
      {"screen data of the former edition",
       {},
       {},
       "{background: {status: 200}}",
       {"The screen data made by the former Visual Basic version is found",
        "so that the current installed QV driver cannot work.",
        "Install the screen data made by QUVANE Disk(K42C-7730-R204#ZZ11)."}},
      {"screen data of a newer edition",
       {},
       {},
       "{background: {status: 201, edition: \"Ver6.1\", driver_version: \"10.2\"}}",
       {"(Edition Ver6.1)", "RK64-10.2 ",
        "The screen data made by the newer QUVANE(Edition Ver6.1) is found,",
        "which cannot be used by the current installed QV driver.",
        "Install the correct QV driver(RK64-10.2 or later)."}},
      {"background task failing after the screen data check",
       {},
       {},
       "{background: {status: 9, error1: 1, error2: 2, after: 20}, task3: {status: 5}}",
       {"BACK1 TASK Error.", "errprint2 9", "errprint2 1", "errprint2 2", "task3 status = 5"}},
      {"background task never ready",
       {},
       {},
       "{background: {status: 0}, task3: {status: 42}}",
       {"BACK1 TASK not exist.", "task3 status = 42"},
       8000},
      {"parameter 8650 missing", {}, {{8650, nullptr}}, "", {"Read error.(PRM8650)"}},
      {"parameter 8650 not writable",
       {},
       {{8650, "{number: 8650, type: byte, value: 0, max: 0}"}},
       "",
       {"Write error.(PRM8650)"}},
      {"parameter 9920 missing", {}, {{9920, nullptr}}, "", {"Read error.(PRM9920)"}},
      {"start-up script without a link table",
       {},
       {},
       "{timer: {startup_script: 5, link_table: false}}",
       {"The memory is insufficient.(pFuncLinkTable)"}},
      {"interpreter that cannot open within its memory cap",
       {},
       {},
       "{mruby_memory_cap: 16384}",
       {"e_mrb_init debug 1-1 mrb_open error", "mruby Initialize Error"}},
  };
  for (const FatalCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, std::string> members = fixture();
    for (const auto& [name, text] : c.members) {
      if (text == nullptr) {
        members.erase(name);
      } else {
        members[name] = text;
      }
    }
    MachineSpec m;
    for (const auto& [number, entry] : c.parameters) {
      m.parameters[number] =
          entry != nullptr ? entry : "{number: " + std::to_string(number) + ", remove: true}";
    }
    m.standins = c.standins;
    std::string sequence;
    for (const std::string& line : c.lines) sequence += "        - \"" + line + "\"\n";
    const qvtest::ProcessResult r = run(container(members), m,
                                        "ticks: " + std::to_string(c.ticks + 100) +
                                            "\n"
                                            "steps:\n"
                                            "  - wait: " +
                                            std::to_string(c.ticks) +
                                            "\n"
                                            "  - expect:\n"
                                            "      console_sequence:\n" +
                                            sequence + "        - \"Error is detected in \"\n");
    EXPECT_EQ(r.status, 0) << r.err << "\nconsole:\n" << r.out;
    // The power-on never ended: the console escape of its last step is missing.
    EXPECT_EQ(console().find("\x1b[>5h"), std::string::npos);
  }
}

TEST_F(PowerOnScenario, UserScreenCountsPastTheHeapEndOnTheOutOfMemoryScreen) {
  // The simulated heap holds 64 MiB, like a controller's memory: the tables
  // of these counts do not fit, in any build.
  for (const char* count : {"2147483647", "100000000"}) {
    SCOPED_TRACE(count);
    std::map<std::string, std::string> members = fixture();
    members["QVINTENV.DAT"] =
        std::string("PMC=PMC-0\nSTART=MAIN\nMLT_USED=0\nUSER=") + count + "\n";
    const qvtest::ProcessResult r =
        run(container(members), {},
            "ticks: 300\n"
            "steps:\n"
            "  - wait: 200\n"
            "  - expect:\n"
            "      console_sequence:\n"
            "        - \"** FATAL ERROR OCCURRED IN QUVANE. **\"\n"
            "        - \"The D-RAM capacity is insufficient to acquire a new memory block.\"\n");
    EXPECT_EQ(r.status, 0) << r.err << "\nconsole:\n" << r.out;
  }
}

// ---- the battery-backed section over power cycles ----

std::string bytes_at(const std::string& s, std::size_t at, std::size_t n) {
  return s.substr(at, n);
}

TEST_F(PowerOnScenario, TheSavedSectionKeepsItsContentsAndALostSignatureResetsIt) {
  const std::string scenario = "steps:\n  - wait: 100\n";
  // First power-on: no section yet. It is initialised; "qvprm.ini" asks for
  // the trace, which takes effect at the next power-on.
  ASSERT_EQ(run(POWERON_FIXTURE, {}, scenario, sram_path().string()).status, 0);
  expect_console("\x1b[>5h");
  std::string s = sram();
  ASSERT_EQ(s.size(), kSramSize);
  EXPECT_EQ(bytes_at(s, kSramInfo, sizeof kSignature), std::string(kSignature, sizeof kSignature));
  EXPECT_EQ(s[kTraceFlags], 0x01);

  // What other tasks and settings left in the section meanwhile.
  const std::string log(64, '\x5A');
  const std::string his_file_num = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C";
  s.replace(kLogBlock, log.size(), log);
  s.replace(kHisFileNum, his_file_num.size(), his_file_num);
  s[kQvprmcntl + 100] = 0x33;
  s[kMonInfo] = 0x44;
  s[kRsvLong] = 0x55;
  s[kRsvLong + 1] = 0x66;
  s[kDateFormat] = 1;
  qvtest::write_bytes(sram_path(), s);

  // Second power-on: the signature holds, everything stays; the trace is on.
  ASSERT_EQ(run(POWERON_FIXTURE, {}, scenario, sram_path().string()).status, 0);
  EXPECT_EQ(console().rfind("START-----QUVANE(POWER-ON)\n", 0), 0u) << console();
  std::string after = sram();
  EXPECT_EQ(bytes_at(after, kLogBlock, log.size()), log);
  EXPECT_EQ(bytes_at(after, kHisFileNum, his_file_num.size()), his_file_num);
  EXPECT_EQ(after[kQvprmcntl + 100], 0x33);
  EXPECT_EQ(after[kMonInfo], 0x44);
  EXPECT_EQ(after[kDateFormat], 1);
  EXPECT_EQ(after[kRsvLong], 0x55);
  EXPECT_EQ(after[kTraceFlags], 0x03);  // bit 1: the trace was on

  // Third power-on with the signature damaged: the areas are cleared, except
  // QV_HisFileNum and QVRsvLong past its first byte; the trace was decided
  // before the check, from the old flags.
  after[kSramInfo] = 'X';
  after[kOpeStat] = 0x11;
  after[kBlinkReserved] = 0x22;
  after[kReserve] = 0x77;
  qvtest::write_bytes(sram_path(), after);
  ASSERT_EQ(run(POWERON_FIXTURE, {}, scenario, sram_path().string()).status, 0);
  EXPECT_EQ(console().rfind("START-----QUVANE(POWER-ON)\n", 0), 0u) << console();
  const std::string reset = sram();
  EXPECT_EQ(bytes_at(reset, kSramInfo, sizeof kSignature),
            std::string(kSignature, sizeof kSignature));
  EXPECT_EQ(bytes_at(reset, kLogBlock, log.size()), std::string(log.size(), '\0'));
  EXPECT_EQ(reset[kQvprmcntl + 100], 0);
  EXPECT_EQ(reset[kMonInfo], 0);
  EXPECT_EQ(reset[kOpeStat], 0);
  EXPECT_EQ(reset[kBlinkReserved], 0);
  EXPECT_EQ(reset[kDateFormat], 0);
  EXPECT_EQ(reset[kReserve], 0);
  EXPECT_EQ(reset[kRsvLong], 0);  // the 97th byte from QVReserve
  EXPECT_EQ(reset[kRsvLong + 1], 0x66);
  EXPECT_EQ(bytes_at(reset, kHisFileNum, his_file_num.size()), his_file_num);
  EXPECT_EQ(reset[kTraceFlags], 0x01);  // set again by "qvprm.ini"
}

}  // namespace
