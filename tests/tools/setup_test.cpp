// scripts/setup.sh, sourced for its steps or run whole: the order of the
// times of mruby's generated parser files, the cache folder it cannot use,
// and the locks of the mruby variants it builds.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tools/subprocess.h"
#include "test_paths.h"

namespace fs = std::filesystem;

namespace {

// Runs a bash script with setup.sh sourced before it; $1 is the scratch folder.
qvtest::ProcessResult source_and_run(const std::string& script, const fs::path& scratch,
                                     const std::vector<std::string>& env = {}) {
  return qvtest::run_process({"/bin/bash", "-c",
                              "set -euo pipefail\nsource \"" SETUP_SCRIPT "\"\n" + script, "bash",
                              scratch.string()},
                             env, 60);
}

timespec mtime_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mtim;
}

bool newer(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

void set_mtime(const fs::path& path, time_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// mruby's rules for its generated compiler sources (mrbgems/mruby-compiler/mrbgem.rake): rake
// makes a file again when any file it depends on, directly or through another rule, is newer.
struct Rule {
  const char* target;
  std::vector<const char*> inputs;
};
const Rule kRules[] = {
    {"lex.def", {"keywords"}},                      // gperf
    {"y.tab.c", {"parse.y", "lex.def", "keywords"}},  // bison; lex.def's input through it
};

// Each generated file ends strictly newer than everything its rule reads, whatever times the
// files had and whatever the clock does between two writes: the `touch` on the path here moves
// its clock one second on between two files it stamps with the time of day (the tick that made
// lex.def newer than y.tab.c when both were touched at once).
TEST(SetupScript, ParserFilesEndNewerThanWhatTheirRulesReadWhateverTheClockDoes) {
  qvtest::ScratchDir dir;
  const fs::path shim = dir / "shim";
  fs::create_directories(shim);
  const std::string real_touch = fs::exists("/usr/bin/touch") ? "/usr/bin/touch" : "/bin/touch";
  qvtest::write_bytes(shim / "touch",
                      "#!/bin/sh\n"
                      "case $1 in -*) exec " + real_touch + " \"$@\";; esac\n"
                      "t=$(date +%s)\n"
                      "for f in \"$@\"; do " + real_touch + " -d \"@$t\" \"$f\"; t=$((t + 1)); done\n");
  ::chmod((shim / "touch").c_str(), 0755);
  const fs::path core = dir / "mruby" / "mrbgems" / "mruby-compiler" / "core";
  fs::create_directories(core);

  // Times (seconds from now) the files have before the step.
  struct Start {
    const char* what;
    long keywords, parse_y, lex_def, y_tab_c;
  };
  const Start starts[] = {
      {"unpacked in order", -100, -100, -50, -50},
      {"sources patched after unpacking", 0, 0, -100, -100},
      {"lex.def newer than y.tab.c", -30, -30, -10, -20},
      {"sources ahead of the clock", 3600, 3600, -100, -100},
  };
  const time_t now = ::time(nullptr);
  for (const Start& s : starts) {
    SCOPED_TRACE(s.what);
    for (const char* name : {"keywords", "parse.y", "lex.def", "y.tab.c"}) {
      qvtest::write_bytes(core / name, name);
    }
    set_mtime(core / "keywords", now + s.keywords);
    set_mtime(core / "parse.y", now + s.parse_y);
    set_mtime(core / "lex.def", now + s.lex_def);
    set_mtime(core / "y.tab.c", now + s.y_tab_c);
    const std::string path = "PATH=" + shim.string() + ":" + std::getenv("PATH");
    const qvtest::ProcessResult r =
        source_and_run("order_generated_sources \"$1/mruby\"\n", dir.path(), {path});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const Rule& rule : kRules) {
      for (const char* input : rule.inputs) {
        EXPECT_TRUE(newer(mtime_of(core / rule.target), mtime_of(core / input)))
            << rule.target << " is not newer than " << input;
      }
    }
  }
}

// The build never runs bison or gperf, so a patch of the grammar or the keywords must bring
// the generated file with it.
TEST(SetupScript, PatchOfTheGrammarWithoutItsGeneratedFileIsRefused) {
  qvtest::ScratchDir dir;
  struct Case {
    std::vector<const char*> files;
    const char* refusal;  // empty: accepted
  };
  const Case cases[] = {
      {{"src/vm.c", "mrbgems/mruby-compiler/core/codegen.c"}, ""},
      {{"mrbgems/mruby-compiler/core/parse.y"}, "changes parse.y but not y.tab.c"},
      {{"mrbgems/mruby-compiler/core/parse.y", "mrbgems/mruby-compiler/core/y.tab.c"}, ""},
      {{"mrbgems/mruby-compiler/core/keywords"}, "changes keywords but not lex.def"},
      {{"mrbgems/mruby-compiler/core/keywords", "mrbgems/mruby-compiler/core/lex.def",
        "mrbgems/mruby-compiler/core/y.tab.c"},
       ""},
  };
  for (const Case& c : cases) {
    std::string patch;
    for (const char* file : c.files) {
      patch += std::string("--- a/") + file + "\n+++ b/" + file + "\t2024-01-01\n@@ -1 +1 @@\n";
    }
    qvtest::write_bytes(dir / "0001-x.patch", patch);
    SCOPED_TRACE(patch);
    const qvtest::ProcessResult r =
        source_and_run("check_generated_in_patches \"$1/0001-x.patch\"\n", dir.path());
    if (*c.refusal == '\0') {
      EXPECT_EQ(r.status, 0) << r.err;
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find(c.refusal), std::string::npos) << r.err;
    }
  }
}

// A cache folder the set-up cannot have stops it with one line saying which folder, why, and
// what to set; it stops before it installs or builds anything.
TEST(SetupScript, CacheFolderItCannotUseSaysWhatToSet) {
  qvtest::ScratchDir dir;
  qvtest::write_bytes(dir / "file", "not a folder");
  // timeout ends the whole process group: a set-up that went on past its check would build.
  const std::vector<std::string> env{"/usr/bin/timeout", "-k", "2", "30", "/usr/bin/env",
                                     "-u", "XDG_CACHE_HOME", "-u", "CCACHE_DIR"};
  struct Case {
    const char* what;
    std::vector<std::string> settings;  // for env
    std::string line;
  };
  const std::string no_home =
      "setup: error: neither XDG_CACHE_HOME nor HOME is set, so there is no place for the "
      "cache of mruby's build and of the compiler: set XDG_CACHE_HOME (or HOME) to a folder "
      "you can write\n";
  const std::string file = (dir / "file").string();
  const Case cases[] = {
      {"HOME unset", {"-u", "HOME"}, no_home},
      {"HOME empty", {"HOME="}, no_home},
      {"XDG_CACHE_HOME below a file",
       {"XDG_CACHE_HOME=" + file + "/cache"},
       "setup: error: cannot create the cache folder " + file +
           "/cache/quvane (cannot create directory '" + file +
           "': Not a directory): set XDG_CACHE_HOME to a folder you can write (the set-up keeps "
           "its cache in $XDG_CACHE_HOME/quvane)\n"},
      {"HOME below a file",
       {"HOME=" + file},
       "setup: error: cannot create the cache folder " + file +
           "/.cache/quvane (cannot create directory '" + file +
           "': Not a directory): set XDG_CACHE_HOME to a folder you can write (the set-up keeps "
           "its cache in $XDG_CACHE_HOME/quvane, by default $HOME/.cache/quvane)\n"},
      {"CCACHE_DIR below a file",
       {"XDG_CACHE_HOME=" + (dir / "cache").string(), "CCACHE_DIR=" + file + "/ccache"},
       "setup: error: cannot create the cache folder " + file + "/ccache (cannot create "
           "directory '" + file + "': Not a directory): set CCACHE_DIR to a folder you can "
           "write, or unset it to keep the compiler cache in " + (dir / "cache").string() +
           "/quvane/ccache\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> argv = env;
    argv.insert(argv.end(), c.settings.begin(), c.settings.end());
    argv.insert(argv.end(), {"LC_ALL=C", SETUP_SCRIPT});
    const qvtest::ProcessResult r = qvtest::run_process(argv, {}, 60);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.line);
    EXPECT_EQ(r.out, "");
  }
}

// The same on a read-only file system: a cache folder that cannot be made, and one that is
// there but cannot be written. The folder is mounted read-only in a user namespace of its own.
TEST(SetupScript, ReadOnlyCacheFolderSaysWhatToSet) {
  qvtest::ScratchDir dir;
  const fs::path fresh = dir / "fresh", made = dir / "made";
  fs::create_directories(fresh);
  fs::create_directories(made / "quvane");
  struct Case {
    fs::path cache;
    std::string line;
  };
  const std::string remedy =
      ": set XDG_CACHE_HOME to a folder you can write (the set-up keeps its cache in "
      "$XDG_CACHE_HOME/quvane)\n";
  const Case cases[] = {
      {fresh, "setup: error: cannot create the cache folder " + fresh.string() +
                  "/quvane (cannot create directory '" + fresh.string() +
                  "/quvane': Read-only file system)" + remedy},
      {made, "setup: error: cannot write into the cache folder " + made.string() +
                 "/quvane (failed to create file via template '" + made.string() +
                 "/quvane/.probe.XXXXXX': Read-only file system)" + remedy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cache);
    const qvtest::ProcessResult r = qvtest::run_process(
        {"/usr/bin/timeout", "-k", "2", "30", "/usr/bin/unshare", "-rm", "/bin/sh", "-c",
         "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" \"$1\" || exit 99\n"
         "XDG_CACHE_HOME=$1 LC_ALL=C exec \"$2\"",
         "sh", c.cache.string(), SETUP_SCRIPT},
        {}, 60);
    if (r.status == 99 || r.status == 127 || r.err.find("unshare: ") == 0) {
      GTEST_SKIP() << "no read-only mount in a user namespace here: " << r.err;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.line);
  }
}

// The build steps stand in for the real ones: each makes a prefix the set-up takes as whole.
constexpr char kStandIns[] = R"(scratch=$1
export XDG_CACHE_HOME=$scratch/cache
unset CCACHE_DIR
set_cache_root
fetch_mruby_source() { mkdir -p "$1/mruby-$MRUBY_VERSION"; }
install_mruby_suite() { mkdir -p "$2"; touch "$2/t.rb"; }
build_mruby() {
  echo "$BUILD_CONFIG" >>"$scratch/builds"
  mkdir -p "$2/lib" "$2/bin" "$2/include"
  touch "$2/lib/libmruby.a" "$2/lib/mruby_defines.txt" "$2/include/mruby.h"
  printf '#!/bin/sh\n' >"$2/bin/mrbc"
  chmod +x "$2/bin/mrbc"
  if [[ -n ${HOLD:-} ]]; then
    # Holds its variant's lock until the other variant's set-up has ended (10 s at most).
    touch "$scratch/started"
    for ((i = 0; i < 200; i++)); do
      [[ -e $scratch/other-done ]] && return 0
      sleep 0.05
    done
    echo "the other variant's set-up waited for this build" >&2
    return 1
  fi
  sleep "${PAUSE:-0}"
}
)";

// A set-up of one mruby variant goes on while another variant builds (each holds the lock of
// its own); two set-ups of the same variant build it once.
TEST(SetupScript, EachMrubyVariantBuildsUnderALockOfItsOwn) {
  qvtest::ScratchDir dir;
  qvtest::ProcessResult r = source_and_run(std::string(kStandIns) + R"(
( HOLD=1 ensure_mruby plain >"$scratch/plain.out" ) &
plain=$!
for ((i = 0; i < 200; i++)); do [[ -e $scratch/started ]] && break; sleep 0.05; done
ensure_mruby sanitized >"$scratch/sanitized.out"
touch "$scratch/other-done"
wait "$plain"
)",
                                           dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string cache = (dir / "cache" / "quvane").string();
  const std::string plain = qvtest::slurp(dir / "plain.out");
  const std::string sanitized = qvtest::slurp(dir / "sanitized.out");
  EXPECT_EQ(plain.rfind(cache + "/mruby-3.1.0-", 0), 0u) << plain;
  EXPECT_EQ(sanitized.rfind(cache + "/mruby-3.1.0-sanitized-", 0), 0u) << sanitized;
  EXPECT_EQ(qvtest::lines_of(qvtest::slurp(dir / "builds")).size(), 2u);

  fs::remove_all(dir / "cache");
  fs::remove(dir / "builds");
  r = source_and_run(std::string(kStandIns) + R"(
( PAUSE=0.3 ensure_mruby plain >"$scratch/first.out" ) &
first=$!
PAUSE=0.3 ensure_mruby plain >"$scratch/second.out"
wait "$first"
)",
                     dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(qvtest::lines_of(qvtest::slurp(dir / "builds")).size(), 1u);
  EXPECT_EQ(qvtest::slurp(dir / "first.out"), qvtest::slurp(dir / "second.out"));
}

}  // namespace
