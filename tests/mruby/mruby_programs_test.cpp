// Random valid Ruby programs (programs/program_gen.rb from a fixed seed,
// a shard of them per test entry): each compiled as our mrbc -g compiles
// it, accepted by the image check, run on a freshly opened interpreter state
// of the runtime with the script modules registered (every 10th once more on
// the same state) and printing what CRuby printed for it. The generator runs under CRuby at test time and writes each program,
// CRuby's output and whether it is compared.
#include <gtest/gtest.h>
#include <mruby.h>
#include <mruby/compile.h>
#include <mruby/dump.h>
#include <mruby/proc.h>
#include <mruby/string.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/script_status.h"
#include "script/mruby_image_check.h"
#include "script/runners.h"
#include "test_paths.h"
#include "tovi_sim.h"

namespace {

// The seed of every shard, the programs of one shard.
constexpr int kSeed = 68;
constexpr int kShardPrograms = 1000;
// The programs walked over every refused request for more memory: a shard of
// kWalkPrograms (QV_WALK_SHARD picks it, 0 by default), numbered from
// kFirstWalked on.
constexpr int kFirstWalked = 50000;
constexpr int kWalkPrograms = 6;
// The programs over super and the other Ruby 3.1 forms, numbered from
// kFirstForms on.
constexpr int kFirstForms = 100000;
constexpr int kFormsPrograms = 400;

// Programs that print otherwise than CRuby through a fault of mruby not
// mended yet, each with the fault: reported, not failed; a listed program
// that prints as CRuby does fails, so the entry goes with the fault's mend.
struct KnownDifference {
  int program;
  const char* fault;
};
// None now: every program prints what CRuby prints.
constexpr std::array<KnownDifference, 0> kKnownDifferences{};

const char* known_difference(int program) {
  for (const KnownDifference& k : kKnownDifferences) {
    if (k.program == program) return k.fault;
  }
  return nullptr;
}

// The whole file in one read (thousands of programs are read a shard).
std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::string text(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

int env_int(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

// Programs first..first+count-1 of the generator's kind ("mixed"; "saves",
// the same programs keeping lambdas that read their locals and call their
// procs, all called after a rescued NoMemoryError; or "forms": super and the
// other Ruby 3.1 forms) from the seed, with CRuby's output,
// written afresh into dir: true when the generator ran.
bool generate_programs(const std::filesystem::path& dir, int first, int count,
                       const char* kind = "mixed") {
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string generate = std::string(QV_RUBY) + " " + QV_PROGRAM_GENERATOR + " --seed " +
                               std::to_string(kSeed) + " --first " + std::to_string(first) +
                               " --count " + std::to_string(count) + " --kind " + kind +
                               " --out " + dir.string();
  return std::system(generate.c_str()) == 0;
}

// The name of program number: "p00042".
std::string program_name(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "p%05d", number);
  return name;
}

// What our mrbc -g writes for the source: the file parsed under its path
// without running it, the top irep dumped with its line information.
std::vector<std::uint8_t> compile(mrb_state* mrb, const std::string& path,
                                  const std::string& source) {
  mrbc_context* cxt = mrbc_context_new(mrb);
  cxt->no_exec = TRUE;
  mrbc_filename(mrb, cxt, path.c_str());
  const mrb_value proc = mrb_load_nstring_cxt(mrb, source.data(), source.size(), cxt);
  mrbc_context_free(mrb, cxt);
  std::vector<std::uint8_t> image;
  if (mrb_type(proc) != MRB_TT_PROC) return image;
  std::uint8_t* bin = nullptr;
  std::size_t size = 0;
  if (mrb_dump_irep(mrb, mrb_proc_ptr(proc)->body.irep, MRB_DUMP_DEBUG_INFO, &bin, &size) ==
      MRB_DUMP_OK) {
    image.assign(bin, bin + size);
  }
  mrb_free(mrb, bin);
  return image;
}

// What the program printed through print, puts and p.
std::string printed;

mrb_value capture_print(mrb_state* mrb, mrb_value) {
  const mrb_value text = mrb_get_arg1(mrb);
  if (mrb_string_p(text)) printed.append(RSTRING_PTR(text), RSTRING_LEN(text));
  return text;
}

// "1003.rb:3: message (ArgumentError)" gives "ArgumentError".
std::string exception_class(const char* message) {
  std::string text(message);
  text = text.substr(0, text.find('\n'));
  const std::size_t open = text.rfind('(');
  if (open == std::string::npos || text.back() != ')') return text;
  return text.substr(open + 1, text.size() - open - 2);
}

class RubyPrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    tovi_sim::reset();
    saved_message_ = mrubyExceptionMsg;
    saved_parm_ = drmTimerSetting.pComParm;
    mrubyExceptionMsg = message_;
    drmTimerSetting.pComParm = &parm_;
  }

  void TearDown() override {
    script_state_close(0);
    script_number_set(0, 0);
    ScriptType = 0;
    mrubyExceptionMsg = saved_message_;
    drmTimerSetting.pComParm = saved_parm_;
    tovi_sim::reset();
  }

  // The output of the image on a fresh state of task index 0, with a line
  // "!uncaught <class>" after it when an exception ended the run. With
  // `again`, the image runs a second time on the same state, which must
  // print the same.
  std::string run(const std::vector<std::uint8_t>& image, bool again = false) {
    EXPECT_EQ(script_state_open(0), 0);
    mrb_state* mrb = script_mrb_state(0);
    mrb_define_method(mrb, mrb->kernel_module, "__printstr__", capture_print, MRB_ARGS_REQ(1));
    const std::string out = run_once(mrb, image);
    if (again) {
      EXPECT_EQ(run_once(mrb, image), out) << "prints otherwise on a used state";
    }
    script_state_close(0);
    return out;
  }

  // As run, with the refused-th request for more memory of the run refused
  // (0: none), and the request made again after mruby's collection too when
  // and_its_retry; requests_ counts the requests the run made.
  std::string run_refused(const std::vector<std::uint8_t>& image, std::uint64_t refused,
                          bool and_its_retry) {
    EXPECT_EQ(script_state_open(0), 0);
    mrb_state* mrb = script_mrb_state(0);
    mrb_define_method(mrb, mrb->kernel_module, "__printstr__", capture_print, MRB_ARGS_REQ(1));
    script_mrb_refuse_growth(refused, and_its_retry);
    const std::uint64_t before = script_mrb_growth_count();
    const std::string out = run_once(mrb, image);
    requests_ = script_mrb_growth_count() - before;
    script_mrb_refuse_growth(0, false);
    script_state_close(0);
    return out;
  }

  // The programs of dir's manifest (numbers first..first+count-1), each
  // compiled, checked and run on a fresh state (every 10th once more on the
  // state it used) and compared with what CRuby printed.
  void expect_programs_print_as_cruby(const std::filesystem::path& dir, int first, int count);

  std::string run_once(mrb_state* mrb, const std::vector<std::uint8_t>& image) {
    printed.clear();
    message_[0] = '\0';
    parm_ = {0, -1, 0, 0, 0, 0, 0};
    run_mruby_image(mrb, 1005, image.data(), image.size(), 0);
    std::string out = printed;
    if (message_[0] != '\0') out += "!uncaught " + exception_class(message_) + "\n";
    return out;
  }

  char message_[kMrubyExceptionMsgSize] = {};
  ComParm parm_ = {0, -1, 0, 0, 0, 0, 0};
  // Requests for more memory the last run made.
  std::uint64_t requests_ = 0;
  char* saved_message_ = nullptr;
  ComParm* saved_parm_ = nullptr;
};

// A script and what CRuby prints for it.
struct ScriptCase {
  const char* source;
  const char* printed;
};

// next and redo inside begin/rescue belong to the loop or block around it:
// the compiler once made next there leave the method or block, and refused
// redo there; redo out of an ensure clause runs it.
TEST_F(RubyPrograms, LoopExitsInsideBeginAndRescue) {
  const ScriptCase cases[] = {
      // next in a rescue clause goes on with the while loop of a method
      {R"rb(def m
  e = 0
  while e < 3
    begin
      e += 1
      raise "x" if e == 2
      p e
    rescue
      next
    end
  end
  e * 10
end
p m
)rb",
       R"(1
3
30
)"},
      // next in a rescue clause with ensure goes on with the until loop of a proc
      {R"rb(pr = Proc.new do
  e = 0
  until e >= 2
    begin
      e += 1
      raise "x" if e == 1
    rescue
      next
    ensure
      p [:ensure, e]
    end
  end
  e + 5
end
p pr.call
)rb",
       R"([:ensure, 1]
[:ensure, 2]
7
)"},
      // next in a begin body with a rescue clause goes on with the loop
      {R"rb(i = 0
while i < 3
  begin
    i += 1
    next if i == 2
    p i
  rescue
    p :never
  end
end
p [:after, i]
)rb",
       R"(1
3
[:after, 3]
)"},
      // redo in a begin body begins the while loop's body again
      {R"rb(r = 0
i = 0
while i < 2
  i += 1
  begin
    r += 1
    redo if r == 1
  rescue
    p :never
  end
end
p [i, r]
)rb",
       R"([2, 2]
)"},
      // redo in a rescue clause begins the block again
      {R"rb(r = 0
[1, 2].each do |x|
  begin
    raise "y" if r == 0
  rescue
    r += 1
    redo
  end
  p [x, r]
end
)rb",
       R"([1, 1]
[2, 1]
)"},
      // next in a rescue clause of a block leaves the block; in a while loop inside the block, it goes on with the loop
      {R"rb(p([1, 2].map do |x|
  begin
    raise "z"
  rescue
    next x * 3
  end
end)
p([1, 2].map do |x|
  k = 0
  while k < 2
    begin
      k += 1
      raise "w" if k == 1
    rescue
      next
    end
  end
  x + k
end)
)rb",
       R"([3, 6]
[3, 4]
)"},
      // redo from the first clause of a loop's or a block's body runs that clause's ensure
      {R"rb(r = 0
i = 0
while i < 2
  begin
    i += 1
    r += 1
    redo if r == 1
  ensure
    p [:ensure, i, r]
  end
end
[5].each do |x|
  begin
    r += 1
    raise "again" if r == 3
  rescue
    redo
  ensure
    p [:block_ensure, x, r]
  end
end
p [i, r]
)rb",
       R"([:ensure, 1, 1]
[:ensure, 2, 2]
[:block_ensure, 5, 3]
[:block_ensure, 5, 4]
[2, 4]
)"},
  };
  mrb_state* compiler = mrb_open();
  ASSERT_NE(compiler, nullptr);
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.source);
    const std::vector<std::uint8_t> image = compile(compiler, "loop_exits.rb", c.source);
    ASSERT_FALSE(image.empty()) << "our compiler refuses the script";
    EXPECT_TRUE(mruby_image_check(image.data(), image.size()));
    EXPECT_EQ(run(image), c.printed);
  }
  mrb_close(compiler);
}

// Whether the program leaves an ensure clause by break: an exception the
// clause was entered by is dropped there, as in CRuby, so a run whose memory
// ran short may go on to print otherwise.
bool drops_exceptions(const std::string& source) {
  std::size_t at = 0;
  while ((at = source.find("ensure\n", at)) != std::string::npos) {
    at += 7;
    const std::size_t end = source.find("end\n", at);
    const std::string clause = source.substr(at, end == std::string::npos ? end : end - at);
    if (clause.find("break") != std::string::npos) return true;
  }
  return false;
}

// One shard (QV_WALK_SHARD) of programs, each run on a fresh state with the
// n-th request for more memory of its run refused, for n = 1, 2, ... past
// the run's last request: refused once, the run must print what CRuby
// printed (mruby collects and is given the block, so a value held only where
// the collector cannot see it is freed there); refused with the request
// mruby makes again after its collection (mruby raises NoMemoryError), the
// run ends as a script error, or prints what CRuby printed, or - in a program
// whose ensure clause breaks out of a loop, which drops the exception - runs
// to its end. No run may crash or bring a sanitizer report. The programs are
// of the "saves" kind: their methods and their top level rescue the
// NoMemoryError and call, before raising it again, a lambda kept for each
// method and block body run so far that reads every local it captured and
// one for each proc made so far, so a frame that ended without the copy of
// its captured locals is read after it.
TEST_F(RubyPrograms, EveryRefusedAllocationEndsAsAScriptErrorOrTheProgramsOutput) {
  const int shard = env_int("QV_WALK_SHARD", 0);
  const int first = kFirstWalked + shard * kWalkPrograms;
  const std::filesystem::path dir =
      std::filesystem::path(QV_PROGRAM_WORK_DIR) / ("walk" + std::to_string(shard));
  ASSERT_TRUE(generate_programs(dir, first, kWalkPrograms, "saves"));
  mrb_state* compiler = mrb_open();
  ASSERT_NE(compiler, nullptr);
  std::uint64_t runs = 0, errors = 0, dropped = 0;
  for (int number = first; number < first + kWalkPrograms; ++number) {
    const std::string name = program_name(number);
    const std::filesystem::path source = dir / (name + ".rb");
    SCOPED_TRACE(source.string());
    const std::string text = file_text(source);
    const std::vector<std::uint8_t> image = compile(compiler, source.string(), text);
    ASSERT_FALSE(image.empty());
    const std::string want = file_text(dir / (name + ".want"));
    ASSERT_EQ(run_refused(image, 0, false), want);
    const std::uint64_t requests = requests_;
    const bool may_drop = drops_exceptions(text);
    for (const bool and_its_retry : {false, true}) {
      for (std::uint64_t n = 1; n <= requests + 1; ++n) {
        const std::string out = run_refused(image, n, and_its_retry);
        ++runs;
        if (out == want) continue;
        if (and_its_retry && message_[0] != '\0') {
          ++errors;
          continue;
        }
        if (and_its_retry && may_drop) {
          ++dropped;
          continue;
        }
        ADD_FAILURE() << "request " << n << (and_its_retry ? " and its retry" : "")
                      << " refused\n--- CRuby\n" << want << "--- mruby\n" << out;
        mrb_close(compiler);
        return;
      }
    }
  }
  mrb_close(compiler);
  std::printf("programs %d..%d: %llu runs, %llu ended as script errors, %llu went on past "
              "an ensure clause that breaks\n",
              first, first + kWalkPrograms - 1, static_cast<unsigned long long>(runs),
              static_cast<unsigned long long>(errors), static_cast<unsigned long long>(dropped));
}

// One shard (QV_PROGRAM_SHARD, 0 by default) of the programs.
TEST_F(RubyPrograms, RandomProgramsAcceptedAndPrintAsCRubyPrints) {
  const int shard = env_int("QV_PROGRAM_SHARD", 0);
  const std::filesystem::path dir =
      std::filesystem::path(QV_PROGRAM_WORK_DIR) / ("shard" + std::to_string(shard));
  ASSERT_TRUE(generate_programs(dir, shard * kShardPrograms, kShardPrograms));
  expect_programs_print_as_cruby(dir, shard * kShardPrograms, kShardPrograms);
}

// super - bare, with arguments, with a block, with &blk - from every position
// of a method's body (an interpolation, an argument, a receiver, a condition,
// a block, a rescue and an ensure clause, a rescue modifier) in def ... end,
// endless def, define_method and singleton methods, and the other Ruby 3.1
// forms mruby parses: endless methods, keyword and rest arguments, argument
// forwarding, safe navigation, multiple assignment with splats, numbered
// block parameters, hash shorthand.
TEST_F(RubyPrograms, SuperAndRuby31FormsPrintAsCRubyPrints) {
  const std::filesystem::path dir = std::filesystem::path(QV_PROGRAM_WORK_DIR) / "forms";
  ASSERT_TRUE(generate_programs(dir, kFirstForms, kFormsPrograms, "forms"));
  expect_programs_print_as_cruby(dir, kFirstForms, kFormsPrograms);
}

void RubyPrograms::expect_programs_print_as_cruby(const std::filesystem::path& dir, int first,
                                                  int count) {
  mrb_state* compiler = mrb_open();
  ASSERT_NE(compiler, nullptr);
  std::ifstream manifest(dir / "manifest");
  int generated = 0, accepted = 0, compared = 0, differing = 0;
  std::vector<std::string> refused;
  std::string line;
  while (std::getline(manifest, line)) {
    const int number = std::atoi(line.c_str());
    const std::string name = program_name(number);
    const std::filesystem::path source = dir / (name + ".rb");
    SCOPED_TRACE(source.string());
    ++generated;
    const std::vector<std::uint8_t> image = compile(compiler, source.string(), file_text(source));
    ASSERT_FALSE(image.empty()) << "our compiler refuses the program";
    // Every 100th program: the image is the one the mrbc program writes.
    if (number % 100 == 0) {
      const std::filesystem::path mrb = dir / (std::string(name) + ".mrb");
      const std::string mrbc =
          std::string(QV_MRBC_PROGRAM) + " -g -o" + mrb.string() + " " + source.string();
      ASSERT_EQ(std::system(mrbc.c_str()), 0) << mrbc;
      const std::string written = file_text(mrb);
      EXPECT_EQ(std::string(image.begin(), image.end()), written) << "mrbc writes another image";
    }
    if (!mruby_image_check(image.data(), image.size())) {
      refused.push_back(name);
      continue;
    }
    ++accepted;
    // Every program on a fresh state; every 10th once more on the state it used.
    const std::string out = run(image, number % 10 == 0);
    ++compared;
    const std::string want = file_text(dir / (std::string(name) + ".want"));
    const char* known = known_difference(number);
    if (out != want) {
      ++differing;
      std::ofstream(dir / (std::string(name) + ".got"), std::ios::binary) << out;
      if (known != nullptr) {
        std::printf("%s: known difference: %s\n", name.c_str(), known);
      } else {
        ADD_FAILURE() << "prints what CRuby does not\n--- CRuby\n" << want << "--- mruby\n" << out;
      }
    } else {
      EXPECT_EQ(known, nullptr) << "prints as CRuby does now: drop it from kKnownDifferences";
    }
  }
  mrb_close(compiler);
  std::string refused_list;
  for (const std::string& name : refused) refused_list += " " + name;
  EXPECT_TRUE(refused.empty()) << refused.size() << " refused:" << refused_list;
  std::printf("programs %d..%d: %d generated, %d accepted, %d compared, %d differ\n",
              first, first + count - 1, generated, accepted, compared, differing);
  EXPECT_EQ(generated, count);
}

}  // namespace
