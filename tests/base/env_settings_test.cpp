// Tests of the environment settings members: each member is packed into a
// container, read, and the settings the runtime keeps are compared as a
// snapshot of named values.
#include "base/env_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "archive_fixture.h"
#include "base/compressed_internal.h"
#include "base/data_notes.h"
#include "base/memfile.h"
#include "support/in_child.h"
#include "support/task_run.h"
#include "support/wait_watch.h"
#include "tools/qvcompress.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

using Snapshot = std::map<std::string, std::string>;

// What int_envfile_read handed back.
struct Result {
  std::string startup;
  std::int32_t* codes = nullptr;
  char* names = nullptr;
  char* labels = nullptr;
};

std::string desc(std::int32_t a, std::int32_t b, std::int32_t c) {
  return std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c);
}
std::string desc(const PmcSignalDesc& d) { return desc(d.type, d.address, d.bit); }

std::string hex(std::int32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%x", static_cast<unsigned>(v));
  return buf;
}

// A row of a text table, never read past its 64 bytes.
std::string row(const char* table, int i) {
  const char* p = table + static_cast<std::size_t>(i) * kUserScrnTextSize;
  return std::string(p, strnlen(p, kUserScrnTextSize));
}

// Every setting of the two main members, by name. The user-screen tables are
// shown for two screens and the spare code ("-" while no table was handed
// back).
Snapshot snapshot(const Result& r) {
  const IntEnvOpt& o = intenv_opt;
  Snapshot s;
  s["pmc_model"] = std::to_string(pmc_model_code);
  s["startup"] = r.startup;
  s["mlt_used"] = std::to_string(mlt_used);
  s["count"] = std::to_string(user_scrn_count);
  for (int i = 0; i < 3; ++i) s["code" + std::to_string(i)] = r.codes ? hex(r.codes[i]) : "-";
  for (int i = 0; i < 2; ++i) {
    s["name" + std::to_string(i)] = r.names ? row(r.names, i) : "-";
    s["label" + std::to_string(i)] = r.labels ? row(r.labels, i) : "-";
  }
  s["screen_no"] = desc(autochg_sig[kAutoChgScreenNo]);
  s["response"] = desc(autochg_sig[kAutoChgResponse]);
  s["request"] = desc(autochg_sig[kAutoChgRequest]);
  s["ack"] = desc(autochg_sig[kAutoChgAck]);
  s["key_mode"] = desc(autochg_sig[kAutoChgKeyMode]);
  s["ready"] = desc(autochg_sig[kAutoChgReady]);
  s["action_mode"] = desc(action_info_sig[kActionInfoMode]);
  s["action_touch"] = desc(action_info_sig[kActionInfoTouch]);
  s["sig3"] = desc(intenv_sig3);
  char opt[80];
  std::snprintf(opt, sizeof opt, "%d %d %d %d %d %d %d %d %d %d", o.opt1, o.opt2, o.opt3, o.opt4,
                o.opt5, o.opt6, o.opt7, o.opt8, o.opt9, o.opt10);
  s["opt"] = opt;
  const bool zcmp = pfnZCmpFunc == &zip_inflate_entry;
  const bool zbmp = pfnZBmpFunc == &zip_load_bitmap;
  s["hooks"] =
      zcmp && zbmp ? "on" : (pfnZCmpFunc == nullptr && pfnZBmpFunc == nullptr ? "off" : "?");
  s["mdi"] = desc(MDITouchSignal);
  s["disp"] = std::to_string(disp_type_code);
  s["cnc"] = desc(CncScreenInfo.path_count, CncScreenInfo.request, CncScreenInfo.value);
  s["inhibit"] = desc(scrn_inhibit_sig.type, scrn_inhibit_sig.address, scrn_inhibit_sig.threshold);
  return s;
}

// The settings before any member is read, as the fixture leaves them.
Snapshot defaults() {
  return {{"pmc_model", "0"},
          {"startup", ""},
          {"mlt_used", "0"},
          {"count", "7"},  // the fixture's count: kept while line 4 is missing
          {"code0", "-"},
          {"code1", "-"},
          {"code2", "-"},
          {"name0", "-"},
          {"name1", "-"},
          {"label0", "-"},
          {"label1", "-"},
          {"screen_no", "-1 0 0"},  // reset at the start of the read
          {"response", "-1 0 0"},
          {"request", "-1 0 0"},
          {"ack", "-1 0 0"},
          {"key_mode", "-1 0 0"},
          {"ready", "-1 0 0"},
          {"action_mode", "-1 0 0"},
          {"action_touch", "-1 0 0"},
          {"sig3", "-1 0 0"},
          {"opt", "0 0 0 0 255 -1 -1 0 0 0"},
          {"hooks", "off"},
          {"mdi", "2 2 2"},  // the fixture's signal: replaced just before its line
          {"disp", "0"},
          {"cnc", "1 0 0"},
          {"inhibit", "-1 0 0"}};
}

// A good "QVintenv.dat" with two user screens, line by line with the settings
// each line gives. The unused lines hold numbers that would show if they were
// read in the place of a neighbour.
struct FileLine {
  const char* text;
  std::vector<std::pair<std::string, std::string>> sets;
};
const std::vector<FileLine> kGood = {
    {"PMC=PMC-7", {{"pmc_model", "1"}}},
    {"START=MAIN01", {{"startup", "MAIN01"}}},
    {"MLT_USED=1", {{"mlt_used", "1"}}},
    {"USERSCRN=2",
     {{"count", "2"},
      {"code0", "0x0"},
      {"code1", "0x0"},
      {"code2", "0x0"},
      {"name0", ""},
      {"name1", ""},
      {"label0", ""},
      {"label1", ""}}},
    {"3201", {{"code0", "0x3201"}}},
    {"SCRNA", {{"name0", "SCRNA"}}},
    {"Label A", {{"label0", "Label A"}}},
    {"3a0F", {{"code1", "0x3a0f"}}},
    {"SCRNB", {{"name1", "SCRNB"}}},
    {"Label B", {{"label1", "Label B"}}},
    {"9 100", {{"screen_no", "9 100 0"}}},
    {"9 200", {{"response", "9 200 0"}}},
    {"5 10 0", {{"request", "5 10 0"}}},
    {"5 10 1", {{"ack", "5 10 1"}}},
    {"5 11 2", {{"key_mode", "5 11 2"}}},
    {"1005 12 0", {{"action_mode", "1005 12 0"}}},
    {"1005 12 1", {{"action_touch", "1005 12 1"}}},
    {"0 20 3", {{"sig3", "0 20 3"}}},
    {"8 8 8", {}},
    {"8", {}},
    {"8 8 8", {}},
    {"1 1 1 12 7 200 201 202 2 9", {{"opt", "1 1 1 12 7 200 201 202 2 9"}}},
    {"8 8 8", {}},
    {"8 8 8", {}},
    {"8 8 8", {}},
    {"8 8 8", {}},
    {"8 8 8", {}},
    {"8 8 8", {}},
    {"5 11 3", {{"ready", "5 11 3"}}},
    {"1", {{"hooks", "on"}}},
    {"8 8 8", {{"mdi", "-1 0 0"}}},
    {"1 40 11", {{"mdi", "1 41 3"}}},
    {"8 8 8", {}},
    {"8 8 8", {}},
    {"0 0 DSP-B", {{"disp", "2"}}},
    {"2", {{"cnc", "2 0 0"}}},
    {"1 235", {{"cnc", "2 1 235"}}},
};
constexpr int kCompressionLine = 30;  // 1-based line numbers of the good member
constexpr int kMdiLine = 32;
constexpr int kDispLine = 35;

// The good member's first keep lines, line n (1-based) replaced by the given
// texts; lines end in end_of_line.
std::string intenv_text(std::size_t keep = kGood.size(),
                        const std::map<int, std::string>& repl = {},
                        const char* end_of_line = "\n") {
  std::string out;
  for (std::size_t i = 0; i < keep && i < kGood.size(); ++i) {
    const auto it = repl.find(static_cast<int>(i) + 1);
    out += it != repl.end() ? it->second : std::string(kGood[i].text);
    out += end_of_line;
  }
  return out;
}

// True when the member's compression switch line holds a nonzero number.
bool compression_on(const std::string& intenv) {
  std::size_t at = 0;
  for (int line = 1; line < kCompressionLine && at != std::string::npos; ++line) {
    at = intenv.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  return at != std::string::npos && at < intenv.size() && std::atoi(intenv.c_str() + at) != 0;
}

// The snapshot expected after reading the good member's first keep lines.
Snapshot expected_after(std::size_t keep) {
  Snapshot s = defaults();
  for (std::size_t i = 0; i < keep; ++i) {
    for (const auto& [k, v] : kGood[i].sets) s[k] = v;
  }
  return s;
}

// The settings the members fill, as the program starts with them.
struct Settings {
  std::int16_t pmc_model = pmc_model_code;
  std::int32_t disp_type = disp_type_code;
  std::uint8_t mlt = mlt_used;
  std::int32_t user_count = user_scrn_count;
  std::vector<PmcSignalDesc> autochg{autochg_sig, autochg_sig + kAutoChgSignals};
  PmcSignalDesc action_info[2] = {action_info_sig[0], action_info_sig[1]};
  PmcSignalDesc sig3 = intenv_sig3;
  ScrnInhibitSig inhibit = scrn_inhibit_sig;
  IntEnvOpt opt = intenv_opt;
  PmcSignalDesc mdi_touch = MDITouchSignal;
  CncScreenInfoRec cnc_screen = CncScreenInfo;

  void put_back() const {
    pmc_model_code = pmc_model;
    disp_type_code = disp_type;
    mlt_used = mlt;
    user_scrn_count = user_count;
    std::copy(autochg.begin(), autochg.end(), autochg_sig);
    action_info_sig[0] = action_info[0];
    action_info_sig[1] = action_info[1];
    intenv_sig3 = sig3;
    scrn_inhibit_sig = inhibit;
    intenv_opt = opt;
    MDITouchSignal = mdi_touch;
    CncScreenInfo = cnc_screen;
  }
};
const Settings kStartSettings;

class EnvSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  // The tests that follow see the settings of no member (the text cells of
  // the large layout, the user screens, the signals).
  void TearDown() override {
    free_tables();
    reset_container_layer();
    gplicense = nullptr;
    kStartSettings.put_back();
  }

  void reset() {
    free_tables();
    reset_container_layer();
    pmc_model_code = 0;
    mlt_used = 0;
    user_scrn_count = 7;
    for (int i = 0; i < kAutoChgSignals; ++i) autochg_sig[i] = {5, 5, 5};
    action_info_sig[0] = action_info_sig[1] = {kPmcSignalNone, 0, 0};
    intenv_sig3 = {kPmcSignalNone, 0, 0};
    scrn_inhibit_sig = {kPmcSignalNone, 0, 0};
    intenv_opt = {0, 0, 0, 0, 255, -1, -1, 0, 0, 0};
    MDITouchSignal = {2, 2, 2};
    disp_type_code = 9;
    CncScreenInfo = {1, 0, {0, 0}, 0};
    pfnZBmpFunc = nullptr;
  }

  void free_tables() {
    for (void* p : {static_cast<void*>(r_.codes), static_cast<void*>(r_.names),
                    static_cast<void*>(r_.labels)}) {
      if (p != nullptr) f_free(p);
    }
    r_ = Result{};
  }

  // Installs a container of the given members (absent ones left out) and
  // reads the main members.
  void load(const std::optional<std::string>& intenv,
            const std::optional<std::string>& intev2 = std::nullopt) {
    ContainerBuilder b;
    b.member("SCREEN2.INF", "1\n");
    if (intenv) b.member("QVINTENV.DAT", *intenv);
    // With the compression switch on, the second member is read through the
    // inflater: it is stored compressed.
    if (intev2 && intenv && compression_on(*intenv)) {
      b.member("QVINTEV2.DAT", qvcompress::deflate_bytes({intev2->begin(), intev2->end()}));
    } else if (intev2) {
      b.member("QVINTEV2.DAT", *intev2);
    }
    install_container(b.bytes());
    r_.startup = int_envfile_read(&r_.codes, &r_.names, &r_.labels);
    EXPECT_EQ(ArchiveChannel[0].container_open, 0);  // closed again
  }
  // load, then the snapshot (the tables of two user screens).
  Snapshot read(const std::optional<std::string>& intenv,
                const std::optional<std::string>& intev2 = std::nullopt) {
    load(intenv, intev2);
    return snapshot(r_);
  }

  Result r_;
};

TEST_F(EnvSettingsTest, GoodMemberSetsEverySetting) {
  EXPECT_EQ(read(intenv_text()), expected_after(kGood.size()));
  // The same member with CR LF line ends.
  reset();
  EXPECT_EQ(read(intenv_text(kGood.size(), {}, "\r\n")), expected_after(kGood.size()));
}

// A member that ends early leaves the settings of the missing line and of
// every line after it at their defaults; without the count line no table is
// handed back and the count stays as it was. After the count line with two
// screens, three zeroed codes and two empty rows of each table.
TEST_F(EnvSettingsTest, MemberEndingAfterEachLineKeepsTheRestAtDefaults) {
  for (std::size_t keep = 0; keep <= kGood.size(); ++keep) {
    SCOPED_TRACE("lines kept: " + std::to_string(keep));
    reset();
    EXPECT_EQ(read(intenv_text(keep)), expected_after(keep));
  }
}

TEST_F(EnvSettingsTest, MissingMembersLeaveEverySettingAndTheCallersTables) {
  std::int32_t codes[3] = {0x11, 0x22, 0x33};
  char names[2 * kUserScrnTextSize] = "old";
  r_.codes = codes;
  r_.names = r_.labels = names;
  Snapshot want = defaults();
  want["code0"] = "0x11";
  want["code1"] = "0x22";
  want["code2"] = "0x33";
  want["name0"] = want["label0"] = "old";
  want["name1"] = want["label1"] = "";
  EXPECT_EQ(read(std::nullopt), want);
  EXPECT_EQ(r_.codes, codes);
  EXPECT_EQ(r_.names, names);
  EXPECT_EQ(r_.labels, names);
  EXPECT_EQ(r_.startup, "");
  r_ = Result{};  // nothing of ours to free
}

// One line of the good member replaced: the setting it gives.
struct LineCase {
  const char* label;
  int line;
  std::string text;
  const char* key;
  std::string want;
};
std::ostream& operator<<(std::ostream& os, const LineCase& c) { return os << c.label; }

class EnvLineTest : public EnvSettingsTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(EnvLineTest, LineGivesItsSetting) {
  const LineCase& c = GetParam();
  const Snapshot s = read(intenv_text(kGood.size(), {{c.line, c.text}}));
  EXPECT_EQ(s.at(c.key), c.want);
  // The lines after it are still read from their own place.
  EXPECT_EQ(s.at("cnc"), "2 1 235");
}

INSTANTIATE_TEST_SUITE_P(
    Lines, EnvLineTest,
    ::testing::Values(
        // Line 1: exact names of the model table; only the code 3 row gives 1.
        LineCase{"ModelCode2", 1, "PMC=PMC-6", "pmc_model", "0"},
        LineCase{"ModelCode4", 1, "PMC=PMC-8", "pmc_model", "0"},
        LineCase{"ModelWithBlank", 1, "PMC= PMC-7", "pmc_model", "0"},
        LineCase{"ModelLowerCase", 1, "PMC=pmc-7", "pmc_model", "0"},
        LineCase{"ModelWithoutEquals", 1, "PMC-7", "pmc_model", "0"},
        // Line 2: the text after the first "=".
        LineCase{"StartupSecondEquals", 2, "START=A=B", "startup", "A=B"},
        LineCase{"StartupWithoutEquals", 2, "MAIN01", "startup", ""},
        LineCase{"StartupLong", 2, "S=" + std::string(96, 'x'), "startup", std::string(96, 'x')},
        // Line 3: only a line beginning with MLT_USED sets the switch.
        LineCase{"MltOther", 3, "MLT=1", "mlt_used", "0"},
        LineCase{"MltLowerCase", 3, "mlt_used=1", "mlt_used", "0"},
        LineCase{"MltLeadingBlank", 3, " MLT_USED=1", "mlt_used", "0"},
        LineCase{"MltByte", 3, "MLT_USED=255", "mlt_used", "255"},
        LineCase{"MltPastAByte", 3, "MLT_USED=257", "mlt_used", "0"},
        LineCase{"MltNoNumber", 3, "MLT_USED=x", "mlt_used", "0"},
        // PMC signal lines: the fields that do not match keep their values.
        LineCase{"SignalTypeOnly", 13, "5", "request", "5 0 0"},
        LineCase{"SignalNotANumber", 13, "R10.0", "request", "-1 0 0"},
        LineCase{"SignalEmpty", 13, "", "request", "-1 0 0"},
        LineCase{"SignalExtraField", 13, "5 10 0 9", "request", "5 10 0"},
        LineCase{"WordsExtraField", 11, "9 100 7", "screen_no", "9 100 0"},
        LineCase{"WordsTypeOnly", 12, "9", "response", "9 0 0"},
        // Addresses are checked against the controller's PMC areas (R 0-7999
        // and D 0-9999 on unit 1, the only unit): a signal whose byte, or a
        // word area whose first word, lies outside its area is not
        // configured.
        LineCase{"WordsAtTheTopOfInt", 11, "9 2147483647", "screen_no", "-1 2147483647 0"},
        LineCase{"WordsPastTheAreaEnd", 12, "9 9999", "response", "-1 9999 0"},
        LineCase{"WordsEndingAtTheAreaEnd", 11, "9 9998", "screen_no", "9 9998 0"},
        LineCase{"WordsNegative", 12, "9 -2", "response", "-1 -2 0"},
        LineCase{"SignalPastTheAreaEnd", 13, "5 8000 0", "request", "-1 8000 0"},
        LineCase{"SignalNegative", 14, "5 -1 1", "ack", "-1 -1 1"},
        LineCase{"SignalLastByte", 13, "5 7999 7", "request", "5 7999 7"},
        LineCase{"SignalOfNoArea", 13, "14 10 0", "request", "-1 10 0"},
        LineCase{"SignalOfNoUnit", 14, "2005 10 1", "ack", "-1 10 1"},
        LineCase{"SignalOfUnitOne", 15, "1009 9999 2", "key_mode", "1009 9999 2"},
        // The options: each value in its own width; a value that does not
        // match ends the line.
        LineCase{"OptionsPartial", 22, "1 2 x 4", "opt", "1 2 0 0 255 -1 -1 0 0 0"},
        LineCase{"OptionsWidths", 22, "200 -1 0 0 0 32767 -2 5 3 255", "opt",
                 "200 255 0 0 0 32767 -2 5 3 255"},
        // A value past its option's width ends the line as one that does not
        // match: it is never cut to its low bits.
        LineCase{"OptionsWideByte", 22, "1 300 0 0 0 7 -2 5 3 255", "opt",
                 "1 0 0 0 255 -1 -1 0 0 0"},
        LineCase{"OptionsWideWord", 22, "1 2 3 4 5 70000 -2 5 3 255", "opt",
                 "1 2 3 4 5 -1 -1 0 0 0"},
        LineCase{"OptionsEmpty", 22, "", "opt", "0 0 0 0 255 -1 -1 0 0 0"},
        // Compression switch: a nonzero atoi installs both hooks.
        LineCase{"CompressionOff", 30, "0", "hooks", "off"},
        LineCase{"CompressionText", 30, "yes", "hooks", "off"},
        LineCase{"CompressionNegative", 30, "-1", "hooks", "on"},
        LineCase{"CompressionBlanks", 30, "  7  ", "hooks", "on"},
        // MDI/touch: the bit folds into the byte address, with the bit's sign.
        LineCase{"MdiFold", kMdiLine, "9 10 11", "mdi", "9 11 3"},
        LineCase{"MdiFoldTwoBytes", kMdiLine, "9 10 16", "mdi", "9 12 0"},
        LineCase{"MdiFoldNegative", kMdiLine, "9 10 -11", "mdi", "9 9 -3"},
        LineCase{"MdiPlain", kMdiLine, "9 10 7", "mdi", "9 10 7"},
        LineCase{"MdiNoBit", kMdiLine, "9 10", "mdi", "9 10 0"},
        LineCase{"MdiMalformed", kMdiLine, "G10.1", "mdi", "-1 0 0"},
        LineCase{"MdiFoldPastTheAreaEnd", kMdiLine, "9 9999 8", "mdi", "-1 10000 0"},
        LineCase{"MdiFoldPastInt", kMdiLine, "9 2147483647 800", "mdi", "-1 -1 0"},
        // Display type: the exact name after two numbers.
        LineCase{"DisplayA", kDispLine, "0 0 DSP-A", "disp", "1"},
        LineCase{"DisplayXga", kDispLine, "-1 3 XGA", "disp", "3"},
        LineCase{"DisplayXgaTrailing", kDispLine, "0 0 XGA more", "disp", "3"},
        LineCase{"DisplayUnknown", kDispLine, "0 0 VGA", "disp", "0"},
        LineCase{"DisplayLowerCase", kDispLine, "0 0 xga", "disp", "0"},
        LineCase{"DisplayLonger", kDispLine, "0 0 XGA1", "disp", "0"},
        LineCase{"DisplayNoName", kDispLine, "0 0", "disp", "0"},
        LineCase{"DisplayNoNumbers", kDispLine, "XGA", "disp", "0"}),
    [](const auto& info) { return std::string(info.param.label); });

// A number past its field is refused, never cut, and the host is told the
// line (one note); the line's other settings stay as they were read. The
// numbers the member does not use are read over whatever their width, and
// so are those of a signal that is not configured.
TEST_F(EnvSettingsTest, NumbersPastTheirFieldsAreNotedForTheHost) {
  struct Case {
    int line;
    const char* text;
    const char* key;
    const char* want;
    const char* note;  // "" for none
  };
  const std::string past = ": a number does not fit its field; the values from it on are not read";
  const Case cases[] = {
      {3, "MLT_USED=256", "mlt_used", "0",
       "QVintenv.dat line 3: the multi-language switch does not fit a byte; it is not read"},
      {11, "9 4294967396", "screen_no", "9 0 0", "line 11"},
      {13, "5 10 4294967296", "request", "5 10 0", "line 13"},
      {22, "1 300 0 0 0 7 -2 5 3 255", "opt", "1 0 0 0 255 -1 -1 0 0 0",
       "QVintenv.dat line 22: option 2 does not fit its field; the options from it on are not read"},
      {22, "1 2 3 4 5 70000 -2 5 3 255", "opt", "1 2 3 4 5 -1 -1 0 0 0",
       "QVintenv.dat line 22: option 6 does not fit its field; the options from it on are not read"},
      {36, "4294967298", "cnc", "1 1 235", "line 36"},
      {kMdiLine, "-1 2147483647 800", "mdi", "-1 2147483647 800", ""},
      {kDispLine, "70000 -2147483649 XGA", "disp", "3", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    reset();
    data_notes_reset();
    const Snapshot s = read(intenv_text(kGood.size(), {{c.line, c.text}}));
    EXPECT_EQ(s.at(c.key), c.want);
    const std::string note = std::string(c.note).rfind("line ", 0) == 0
                                 ? "QVintenv.dat " + std::string(c.note) + past
                                 : std::string(c.note);
    if (note.empty()) {
      EXPECT_EQ(QvDataNoteCount, 0u);
    } else {
      EXPECT_EQ(QvDataNoteCount, 1u);
      if (QvDataNoteCount > 0) {
        EXPECT_EQ(QvDataNoteText[0], note);
      }
    }
  }
  data_notes_reset();
}

// The last two lines: path count, then request flag and value. The count and
// the flag keep their low 8 bits; a value past 32 bits is refused.
TEST_F(EnvSettingsTest, CncScreenInfoLines) {
  struct Case {
    const char* paths;
    const char* request;
    const char* want;
  };
  const Case cases[] = {
      {"3", "1 235", "3 1 235"}, {"258", "1", "2 1 0"},          {"x", "x 5", "1 0 0"},
      {"2", "257 -7", "2 1 -7"}, {"2", "0 4294967297", "2 0 0"}, {"", "", "1 0 0"},
  };
  const int last = static_cast<int>(kGood.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.paths) + " / " + c.request);
    reset();
    EXPECT_EQ(read(intenv_text(kGood.size(), {{last - 1, c.paths}, {last, c.request}})).at("cnc"),
              c.want);
  }
}

// Count and user-screen lines of small members: codes are "%4x", texts are
// kept to 63 characters, a negative count is no screen.
TEST_F(EnvSettingsTest, UserScreenLines) {
  struct Case {
    const char* label;
    std::string count_line;
    std::string rest;
    std::int32_t count;
    std::vector<std::int32_t> codes;  // count + 1
    std::vector<std::string> names;
    std::vector<std::string> labels;
  };
  const std::string l70(70, 'L');
  const Case cases[] = {
      {"WideCode", "U=1", "12345\nA\nB\n9 100\n", 1, {0x1234, 0}, {"A"}, {"B"}},
      {"BadCode", "U=1", "zz\nA\nB\n9 100\n", 1, {0, 0}, {"A"}, {"B"}},
      {"BlankCode", "U=1", "  1f\nA\nB\n9 100\n", 1, {0x1f, 0}, {"A"}, {"B"}},
      {"LongLabel", "U=1", "1\nA\n" + l70 + "\n9 100\n", 1, {1, 0}, {"A"}, {l70.substr(0, 63)}},
      {"NegativeCount", "U=-3", "9 100\n", 0, {0}, {}, {}},
      {"CountNotANumber", "U=abc", "9 100\n", 0, {0}, {}, {}},
      {"CountWithoutEquals", "3", "9 100\n", 0, {0}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    reset();
    load("PMC=PMC-0\nSTART=A\nMLT_USED=0\n" + c.count_line + "\n" + c.rest);
    EXPECT_EQ(user_scrn_count, c.count);
    ASSERT_NE(r_.codes, nullptr);
    for (std::size_t i = 0; i < c.codes.size(); ++i) EXPECT_EQ(r_.codes[i], c.codes[i]) << i;
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      EXPECT_EQ(row(r_.names, static_cast<int>(i)), c.names[i]);
      EXPECT_EQ(row(r_.labels, static_cast<int>(i)), c.labels[i]);
    }
    EXPECT_EQ(desc(autochg_sig[kAutoChgScreenNo]), "9 100 0");
  }
}

// A line longer than the buffer arrives in pieces of 99 characters, and each
// piece is read as a line of its own: the lines after it move down.
TEST_F(EnvSettingsTest, LongLinesArriveInPiecesReadAsLines) {
  // Line 2: the start-up name is cut to its first piece; the rest is line 3,
  // so "MLT_USED=1" becomes the count line.
  load(intenv_text(kGood.size(), {{2, "S=" + std::string(120, 'x')}}));
  EXPECT_EQ(r_.startup, std::string(97, 'x'));
  EXPECT_EQ(mlt_used, 0);
  EXPECT_EQ(user_scrn_count, 1);

  // A user-screen name of 150 characters: its second piece is the label, and
  // the label line is read as the requested-number words.
  reset();
  const std::string n150(150, 'N');
  load("PMC=PMC-0\nSTART=A\nMLT_USED=0\nU=1\n1\n" + n150 + "\nB\n9 100\n");
  ASSERT_NE(r_.names, nullptr);
  EXPECT_EQ(row(r_.names, 0), n150.substr(0, 63));
  EXPECT_EQ(row(r_.labels, 0), n150.substr(99, 51));
  EXPECT_EQ(desc(autochg_sig[kAutoChgScreenNo]), "-1 0 0");
  EXPECT_EQ(desc(autochg_sig[kAutoChgResponse]), "9 100 0");
}

// "QVintev2.dat": the inhibit signal, the MDI/touch signal when "QVintenv.dat"
// did not configure it, and a count of lines that are skipped.
TEST_F(EnvSettingsTest, SecondMember) {
  struct Case {
    const char* label;
    std::optional<std::string> intenv;
    std::string intev2;
    const char* inhibit;
    const char* mdi;
  };
  const Case cases[] = {
      {"OnlySecond", std::nullopt, "5 30 -4\n1 40 11\n0\n", "5 30 -4", "1 41 3"},
      {"FirstWins", intenv_text(), "5 30 4\n2 50 1\n", "5 30 4", "1 41 3"},
      {"FirstMalformed", intenv_text(kGood.size(), {{kMdiLine, "x"}}), "5 30 4\n2 50 1\n", "5 30 4",
       "2 50 1"},
      {"FirstEndsBeforeIt", intenv_text(kMdiLine - 1), "5 30 4\n2 50 9\n", "5 30 4", "2 51 1"},
      {"InhibitNoThreshold", std::nullopt, "5 30\n", "5 30 0", "-1 0 0"},
      {"InhibitMalformed", std::nullopt, "R30\n", "-1 0 0", "-1 0 0"},
      {"InhibitPastTheAreaEnd", std::nullopt, "5 8000 4\n", "-1 8000 4", "-1 0 0"},
      {"MdiPastTheAreaEnd", std::nullopt, "5 30 4\n9 9999 9\n", "5 30 4", "-1 10000 1"},
      {"SkippedLinesBeyondTheEnd", std::nullopt, "5 30 4\n2 50 1\n1000000\na\n", "5 30 4",
       "2 50 1"},
      {"NegativeSkipCount", std::nullopt, "5 30 4\n2 50 1\n-2\n", "5 30 4", "2 50 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    reset();
    MDITouchSignal = {kPmcSignalNone, 0, 0};
    const Snapshot s = read(c.intenv, c.intev2);
    EXPECT_EQ(s.at("inhibit"), c.inhibit);
    EXPECT_EQ(s.at("mdi"), c.mdi);
  }
}

TEST_F(EnvSettingsTest, CompressionHooksPassMembersThrough) {
  read(intenv_text());
  ASSERT_EQ(pfnZCmpFunc, &zip_inflate_entry);
  ASSERT_EQ(memfile_open("QVintenv.dat", "r"), 1);
  char line[kMemberLineSize];
  ASSERT_NE(memfile_gets(line, sizeof line), nullptr);
  EXPECT_STREQ(line, "PMC=PMC-7\n");
  memfile_close();
  // The bitmap hook finds no image of that name.
  std::int16_t w = 0, h = 0;
  char error[kZipTextSize] = "", cause[kZipTextSize] = "x";
  EXPECT_EQ(pfnZBmpFunc("IMG.BMP", &w, &h, error, cause), nullptr);
  EXPECT_STREQ(error, "ZIP exception in file = IMG.BMP, function = FromOpen, code = -101\n");
  EXPECT_STREQ(cause, "QV drive cannot open the file.");
}

TEST(EnvLineHelpersTest, KeyTextAndNumber) {
  EXPECT_STREQ(intenv_key_text("A=B=C"), "B=C");
  EXPECT_STREQ(intenv_key_text("AB"), "");
  EXPECT_STREQ(intenv_key_text("A="), "");
  const std::pair<const char*, std::int32_t> numbers[] = {
      {"N=12", 12},
      {"N= -5x", -5},
      {"N=x", 0},
      {"N", 0},
      {"N=99999999999", 2147483647},
      {"N=-99999999999", -2147483647 - 1},
  };
  for (const auto& [line, want] : numbers) EXPECT_EQ(intenv_key_int(line), want) << line;
}

// Line 1 names the PMC model: of the ten models only the one of table code 3
// changes the behaviour.
TEST_F(EnvSettingsTest, OnlyTheCodeThreeModelSetsTheModelCode) {
  for (int i = 0; i <= kPmcModelRows; ++i) {
    for (const std::string& name : {"PMC-" + std::to_string(i), std::to_string(i)}) {
      SCOPED_TRACE(name);
      reset();
      EXPECT_EQ(read(intenv_text(kGood.size(), {{1, "PMC=" + name}})).at("pmc_model"),
                name == "PMC-7" ? "1" : "0");
    }
  }
}

TEST(EnvLineHelpersTest, DisplayTypeLookupIsExact) {
  const std::pair<const char*, std::int32_t> cases[] = {
      {"DSP-A", 1}, {"DSP-B", 2}, {"XGA", 3}, {"XGA ", 0}, {"", 0}, {"dsp-a", 0}, {"DSP", 0},
  };
  for (const auto& [name, want] : cases) EXPECT_EQ(disp_type_lookup(name), want) << name;
}

// "qvcmnenv.dat" fills the six values of the licence block; a missing member
// or line, or the values after one that does not match, keep theirs.
TEST_F(EnvSettingsTest, CommonMemberFillsTheLicenceBlock) {
  struct Case {
    const char* label;
    std::optional<std::string> member;
    std::vector<std::int16_t> want;  // trigger, needed, x, y, colour, back colour
  };
  const Case cases[] = {
      {"Good", "27 3 100 200 7 0\n", {27, 3, 100, 200, 7, 0}},
      {"CrLf", "27 3 100 200 7 0\r\n", {27, 3, 100, 200, 7, 0}},
      {"TwoValues", "27 3\n", {27, 3, -3, -4, -5, -6}},
      {"BadThird", "27 3 x 200 7 0\n", {27, 3, -3, -4, -5, -6}},
      {"Wide", "70000 -1 0 0 0 0\n", {-1, -2, -3, -4, -5, -6}},
      {"WideColour", "27 3 100 200 7 -32769\n", {27, 3, 100, 200, 7, -6}},
      {"Empty", "", {-1, -2, -3, -4, -5, -6}},
      {"Missing", std::nullopt, {-1, -2, -3, -4, -5, -6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    reset();
    GpLicenseBlock block = {11, -1, 12, -2, -3, -4, -5, -6, 13, 14};
    gplicense = &block;
    ContainerBuilder b;
    b.member("SCREEN2.INF", "1\n");
    if (c.member) b.member("QVCMNENV.DAT", *c.member);
    install_container(b.bytes());
    cmn_envfile_read();
    const std::vector<std::int16_t> got = {block.trigger_key, block.presses_needed,
                                           block.text_x,      block.text_y,
                                           block.text_color,  block.back_color};
    EXPECT_EQ(got, c.want);
    // The detector's own fields are not the member's.
    EXPECT_EQ(block.last_key, 11);
    EXPECT_EQ(block.press_count, 12);
    EXPECT_EQ(block.triggered, 13);
    EXPECT_EQ(block.window_start, 14);
    EXPECT_EQ(ArchiveChannel[0].container_open, 0);
  }
  gplicense = nullptr;
  install_container(ContainerBuilder().member("QVCMNENV.DAT", "1 2 3 4 5 6\n").bytes());
  cmn_envfile_read();  // no block yet: nothing read
}

// A PMC signal outside its area is not configured and the console names its
// member and line; the reading goes on.
TEST_F(EnvSettingsTest, SignalsOutsideTheirAreaAreNamedOnTheConsole) {
  tovi_sim::console_clear();
  const Snapshot s = read(intenv_text(kGood.size(), {{11, "9 2147483647"}, {16, "5 8000 1"}}),
                          "5 -1 4\n");
  EXPECT_EQ(s.at("screen_no"), "-1 2147483647 0");
  EXPECT_EQ(s.at("action_mode"), "-1 8000 1");
  EXPECT_EQ(s.at("inhibit"), "-1 -1 4");
  EXPECT_EQ(s.at("cnc"), "2 1 235");
  EXPECT_EQ(tovi_sim::console_text(),
            "WARNING : PMC address outside the PMC area (F-name:QVintenv.dat Line:11).\n"
            "WARNING : PMC address outside the PMC area (F-name:QVintenv.dat Line:16).\n"
            "WARNING : PMC address outside the PMC area (F-name:QVintev2.dat Line:1).\n");
}

// The warning of the definition readers: its console line, then a wait that
// only a touch or a key ends.
TEST_F(EnvSettingsTest, IllegalDataWarningWaitsForAKeyOrATouch) {
  for (const bool by_key : {true, false}) {
    SCOPED_TRACE(by_key ? "key" : "touch");
    tovi_sim::reset();
    const std::uint32_t at = tovi_sim::clock() + 20;
    tovi_sim::schedule(at, [by_key] {
      if (by_key) {
        tovi_sim::press_key('A');
      } else {
        tovi_sim::touch(10, 20);
      }
    });
    illegal_data_warning("SCRN01.DEF", 123);
    EXPECT_GE(tovi_sim::clock(), at);
    EXPECT_EQ(tovi_sim::console_text(), "WARNING : Illegal data (F-name:SCRN01.DEF Line:123).\n");
  }
}

TEST_F(EnvSettingsTest, IllegalDataWarningWaitsWithTheClockRunning) {
  qvtest::in_child([] {
    TaskRun run("warning", [] {
      illegal_data_warning("SCRN01.DEF", 123);
      return 0;
    });
    qvtest::expect_waits_each_tick();
    tovi_sim::press_key('A');
    ASSERT_TRUE(run.finish(5));
  });
}

}  // namespace
