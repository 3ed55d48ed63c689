// Scenario tests of compressed screen data: the power-on fixture with a
// bitmap, packed plain and packed compressed (with the compression switch of
// "QVintenv.dat" on), powers on to the same console and the same screen; a
// corrupted compressed member stops the runtime with its texts. quvane-sim
// runs a runtime whose task 1 body puts the bitmap on the screen after the
// power-on sequence (image_runtime.cpp), one process per run.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/bmp_builder.h"
#include "tools/qvcompress.h"
#include "tools/qvcontainer.h"
#include "tools/subprocess.h"
#include "test_paths.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Members = std::map<std::string, Bytes>;

constexpr int kImageX = 100;  // where the test runtime puts the bitmap
constexpr int kImageY = 80;
constexpr int kLogoWidth = 37;
constexpr int kLogoHeight = 21;

int logo_pixel(int x, int y) { return (x * 7 + y * 13) % 200 + 20; }

Bytes bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

// The power-on fixture and an 8-bit bitmap, all plain.
Members plain_members() {
  Members m;
  for (const auto& entry : fs::directory_iterator(POWERON_FIXTURE_DIR)) {
    std::string name;
    std::string why;
    EXPECT_TRUE(qvcontainer::normalize_name(entry.path().filename().string(), &name, &why));
    m[name] = bytes_of(qvtest::slurp(entry.path()));
  }
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < kLogoHeight; ++y) {
    for (int x = 0; x < kLogoWidth; ++x)
      pixels.push_back(static_cast<std::uint8_t>(logo_pixel(x, y)));
  }
  m["LOGO.BMP"] = bytes_of(qvtest::bmp_file(kLogoWidth, kLogoHeight, pixels));
  return m;
}

// The same members as qvpack --compress stores them, with the switch on.
Members compressed_members() {
  Members m = plain_members();
  // The switch follows 24 lines and three lines for each user screen (the
  // count is on line 4, "USER=n").
  std::string intenv(m["QVINTENV.DAT"].begin(), m["QVINTENV.DAT"].end());
  std::size_t at = 0;
  for (int line = 1; line < 4; ++line) at = intenv.find('\n', at) + 1;
  const int user_screens = std::atoi(intenv.c_str() + intenv.find('=', at) + 1);
  for (int line = 4; line < 24 + 3 * user_screens; ++line) at = intenv.find('\n', at) + 1;
  intenv.replace(at, intenv.find('\n', at) - at, "1");
  m["QVINTENV.DAT"] = bytes_of(intenv);
  qvcontainer::Container c;
  for (auto& [name, data] : m) c.members.push_back({name, data});
  std::string why;
  EXPECT_TRUE(qvcompress::compress_members(&c, &why)) << why;
  for (const auto& member : c.members) m[member.name] = member.data;
  return m;
}

class CompressedScenario : public ::testing::Test {
 protected:
  std::string container(const Members& members, const std::string& file) {
    qvcontainer::Container c;
    for (const auto& [name, data] : members) c.members.push_back({name, data});
    const Bytes bytes = qvcontainer::build(c);
    qvtest::write_bytes(dir_ / file, std::string(bytes.begin(), bytes.end()));
    return (dir_ / file).string();
  }

  // One power-on on the demo's controller; sram names the section's file.
  qvtest::ProcessResult run(const std::string& data, const std::string& scenario,
                            const std::string& out, const std::string& sram = "") {
    const fs::path scenario_file = dir_ / (out + ".yaml");
    qvtest::write_bytes(scenario_file, scenario);
    std::vector<std::string> argv{QUVANE_SIM,   "--out",      (dir_ / out).string(), "--data",
                                  data,         "--lib",      IMAGE_LIB_DIR,         "--machine",
                                  DEMO_MACHINE, "--scenario", scenario_file.string()};
    if (!sram.empty()) {
      argv.push_back("--sram");
      argv.push_back(sram);
    }
    qvtest::ProcessResult r = qvtest::run_process(argv, {}, 120);
    EXPECT_FALSE(r.timed_out);
    return r;
  }

  std::string file(const std::string& out, const std::string& name) const {
    return qvtest::slurp(dir_ / out / name);
  }

  qvtest::ScratchDir dir_;
};

// Second power-on (the trace on): the console up to its end, the bitmap's
// corners and a pixel pair that a wrong byte order would exchange.
std::string traced_power_on() {
  auto px = [](int x, int y) {
    return "  - expect: {pixel: {x: " + std::to_string(kImageX + x) +
           ", y: " + std::to_string(kImageY + y) + ", color: " + std::to_string(logo_pixel(x, y)) +
           "}}\n";
  };
  return "ticks: 1000\n"
         "steps:\n"
         "  - wait: 300\n"
         "  - expect: {console_sequence: [\"START-----QUVANE(POWER-ON)\", "
         "\"READ      int_envfile_read()\", \"START     call_aux_from_init()\", "
         "\"END  -----QUVANE(POWER-ON)->>On Start-up screen\"]}\n" +
         px(0, 0) + px(1, 0) + px(kLogoWidth - 1, 0) + px(0, kLogoHeight - 1) +
         px(kLogoWidth - 1, kLogoHeight - 1) +
         "  - expect: {pixel: {x: " + std::to_string(kImageX + kLogoWidth) +
         ", y: " + std::to_string(kImageY) +
         ", color: 0}}\n"
         "  - shot: screen.png\n";
}

TEST_F(CompressedScenario, CompressedTwinPowersOnToTheSameConsoleAndScreen) {
  const std::string plain = container(plain_members(), "PLAIN.MEM");
  const std::string packed = container(compressed_members(), "PACKED.MEM");
  ASSERT_NE(qvtest::slurp(plain), qvtest::slurp(packed));

  // A first power-on makes the battery-backed section with the trace wanted;
  // both twins then start from a copy of it.
  const fs::path sram = dir_ / "sram.bin";
  const qvtest::ProcessResult first = run(plain, "steps:\n  - wait: 100\n", "first", sram.string());
  ASSERT_EQ(first.status, 0) << first.err;
  fs::copy_file(sram, dir_ / "plain.bin");
  fs::copy_file(sram, dir_ / "packed.bin");

  const qvtest::ProcessResult a =
      run(plain, traced_power_on(), "plain", (dir_ / "plain.bin").string());
  ASSERT_EQ(a.status, 0) << a.err;
  const qvtest::ProcessResult b =
      run(packed, traced_power_on(), "packed", (dir_ / "packed.bin").string());
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(file("packed", "console.txt"), file("plain", "console.txt"));
  EXPECT_EQ(file("packed", "screen.png"), file("plain", "screen.png"));
  EXPECT_EQ(qvtest::slurp(dir_ / "packed.bin"), qvtest::slurp(dir_ / "plain.bin"));
}

Bytes sized(std::uint32_t announced, const std::string& text) {
  Bytes out(8, 0);
  std::memcpy(out.data() + 4, &announced, 4);
  const Bytes stream = qvcompress::deflate_bytes(bytes_of(text));
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}

TEST_F(CompressedScenario, ACorruptedMemberStopsThePowerOnWithItsTexts) {
  const Members good = compressed_members();
  const Members plain = plain_members();
  const std::string autochg(plain.at("AUTOCHG.TXT").begin(), plain.at("AUTOCHG.TXT").end());
  const Bytes& screen2 = good.at("SCREEN2.INF");
  const Bytes truncated(screen2.begin(), screen2.end() - 4);
  Bytes bitmap = good.at("LOGO.BMP");
  const std::int16_t taller = kLogoHeight + 1;
  std::memcpy(bitmap.data() + 6, &taller, 2);
  const char* room = "Cause:There was not enough room in the memory.";
  const struct {
    const char* what;
    const char* member;
    Bytes data;
    const char* error;
    const char* cause;
  } cases[] = {
      {"stream truncated", "SCREEN2.INF", truncated,
       "ZIP exception in file = SCREEN2.INF, function = inflate, code = -5", room},
      {"stream inflating past its announced size", "AUTOCHG.TXT",
       sized(static_cast<std::uint32_t>(autochg.size() - 1), autochg),
       "ZIP exception in file = AUTOCHG.TXT, function = inflate, code = -5", room},
      {"announced size no stream can give", "AUTOCHG.TXT", sized(0x7FFFFFFF, autochg),
       "ZIP exception in file = AUTOCHG.TXT, function = inflate, code = -3",
       "Cause:The input data was not the ZIP format."},
      {"bitmap rows beyond its pixel size", "LOGO.BMP", bitmap,
       "ZIP exception in file = LOGO.BMP, function = inflate, code = -5", room},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Members m = good;
    m[c.member] = c.data;
    const qvtest::ProcessResult r =
        run(container(m, "BAD.MEM"),
            "ticks: 600\n"
            "steps:\n"
            "  - wait: 300\n"
            "  - expect: {console_sequence: [\"" +
                std::string(c.error) + "\", \"" + c.cause + "\", \"Error is detected in \"]}\n",
            "bad");
    EXPECT_EQ(r.status, 0) << r.err << "\nconsole:\n" << file("bad", "console.txt");
  }
}

}  // namespace
