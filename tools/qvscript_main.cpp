// qvscript - builds the script data member "QVScript.Dat" from a folder of
// scripts and shows the scripts of a member.
//
//   qvscript build DIR -o QVScript.Dat [--mrbc MRBC]
//       NNN.qvs  a bytecode script in assembly text (number below 1000)
//       NNNN.rb  an mruby script (number 1000 and above), compiled with
//                MRBC -g (the mrbc of the runtime's own mruby)
//   qvscript disasm QVScript.Dat     every entry: bytecode disassembled, mruby
//                                    images by number and length
//   qvscript asm FILE.qvs [-o OUT]   the assembled bytes in hexadecimal, or
//                                    written raw into OUT
//   qvscript --help                  the usage on stdout
//
// Other files in DIR are errors. mrbc compiles into a temporary file in
// TMPDIR (/tmp when it is not set), removed however qvscript ends. Exit
// status: 0 done (--help too), 2 any error (one line on stderr, no output
// file left half written): also out of memory, an MRBC that cannot be run or
// fails, and a disassembly or hexadecimal text that could not be written
// whole on stdout (a reader that left); 128 + the signal's number when
// SIGTERM, SIGINT or SIGHUP stopped it, its temporaries removed.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/host_files.h"
#include "tools/host_process.h"
#include "tools/qvscript.h"

namespace {

constexpr int kExitError = 2;
constexpr std::uint64_t kMaxInput = 16u << 20;

constexpr char kUsage[] =
      "usage: qvscript build DIR -o QVScript.Dat [--mrbc MRBC]\n"
      "       qvscript disasm QVScript.Dat\n"
      "       qvscript asm FILE.qvs [-o OUT]\n"
      "build takes NNN.qvs (bytecode, number below 1000) and NNNN.rb (mruby, number\n"
      "1000 and above, compiled with MRBC -g) from DIR.\n";

// The usage on stderr for a bad command line: the error status.
int usage() {
  std::fputs(kUsage, stderr);
  return kExitError;
}

int fail(const std::string& why) {
  std::fprintf(stderr, "qvscript: %s\n", why.c_str());
  return kExitError;
}

bool read_file(const std::string& path, std::vector<std::uint8_t>* out, std::string* error) {
  std::vector<unsigned char> bytes;
  if (!qvfile::read_regular(path, kMaxInput, &bytes, error)) return false;
  out->assign(bytes.begin(), bytes.end());
  return true;
}

// The script number of a file name "NNNN.ext" (digits only), or -1.
int number_of(const std::string& stem) {
  if (stem.empty() || stem.size() > 5) return -1;
  for (char c : stem) {
    if (c < '0' || c > '9') return -1;
  }
  const int n = std::atoi(stem.c_str());
  return n <= 0xFFFF ? n : -1;
}

// Where the mrbc to give lies in a checkout of the runtime.
constexpr char kMrbcHint[] =
    "the mrbc of the runtime's own mruby: $(cat build/.mruby-dir)/bin/mrbc in a checkout";

// Runs mrbc -g -o out source; false with a reason when it could not be run
// or failed (its own messages are on stderr before).
bool run_mrbc(const std::string& mrbc, const std::string& source, const std::string& out,
              std::string* error) {
  // The child reports a failed exec through a pipe that the exec closes.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    *error = "cannot run mrbc: " + std::string(std::strerror(errno));
    return false;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    *error = "cannot run mrbc: " + std::string(std::strerror(errno));
    ::close(report[0]);
    ::close(report[1]);
    return false;
  }
  if (pid == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGXFSZ, SIG_DFL);
    execl(mrbc.c_str(), mrbc.c_str(), "-g", "-o", out.c_str(), source.c_str(),
          static_cast<char*>(nullptr));
    const int why = errno;
    (void)!::write(report[1], &why, sizeof why);
    _exit(127);
  }
  ::close(report[1]);
  int exec_errno = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &exec_errno, sizeof exec_errno);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (got == static_cast<ssize_t>(sizeof exec_errno)) {
    *error = "--mrbc " + mrbc + ": cannot run it: " + std::strerror(exec_errno) + " (give " +
             kMrbcHint + ")";
    return false;
  }
  const std::string name = std::filesystem::path(source).filename().string();
  if (WIFSIGNALED(status)) {
    *error = name + ": mrbc ended by signal " + std::to_string(WTERMSIG(status));
    return false;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *error = name + ": mrbc failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
    return false;
  }
  return true;
}

// The folder of temporary files: TMPDIR, or /tmp when it is not set.
std::string temp_folder() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

bool script_entry(const std::filesystem::path& file, const std::string& mrbc,
                  qvscript::Entry* entry, std::string* error) {
  const std::string ext = file.extension().string();
  const int number = number_of(file.stem().string());
  const std::string name = file.filename().string();
  if (number < 0 || (ext != ".qvs" && ext != ".rb")) {
    *error = name + ": not a script (NNN.qvs or NNNN.rb)";
    return false;
  }
  entry->number = static_cast<std::uint16_t>(number);
  if (ext == ".qvs") {
    if (number >= 1000) {
      *error = name + ": bytecode scripts are numbered below 1000";
      return false;
    }
    std::vector<std::uint8_t> text;
    if (!read_file(file.string(), &text, error)) return false;
    std::string why;
    if (!qvscript::assemble(std::string(text.begin(), text.end()), &entry->data, &why)) {
      *error = name + ": " + why;
      return false;
    }
    return true;
  }
  if (number < 1000) {
    *error = name + ": mruby scripts are numbered 1000 and above";
    return false;
  }
  if (mrbc.empty()) {
    *error = name + ": an mruby script needs --mrbc MRBC, " + kMrbcHint;
    return false;
  }
  const std::string folder = temp_folder();
  std::string temp = (std::filesystem::path(folder) / "qvscript-XXXXXX").string();
  int held = -1;
  {
    const qvfile::EndingSignalsDeferred deferred;
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
      *error = "cannot create a temporary file in " + folder + ": " + std::strerror(errno) +
               " (set TMPDIR to a folder qvscript can write)";
      return false;
    }
    held = qvfile::hold_temporary(temp, false);
    close(fd);
  }
  const bool ok = run_mrbc(mrbc, file.string(), temp, error) && read_file(temp, &entry->data, error);
  unlink(temp.c_str());
  qvfile::release_temporary(held);
  return ok;
}

int build(const std::string& dir, const std::string& out, const std::string& mrbc) {
  std::vector<qvscript::Entry> entries;
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec);
  if (ec) return fail(dir + ": " + ec.message());
  for (const auto& item : it) {
    if (!item.is_regular_file() || item.is_symlink()) {
      return fail(item.path().string() + ": not a regular file");
    }
    qvscript::Entry e;
    std::string error;
    if (!script_entry(item.path(), mrbc, &e, &error)) return fail(error);
    entries.push_back(std::move(e));
  }
  std::sort(entries.begin(), entries.end(),
            [](const qvscript::Entry& a, const qvscript::Entry& b) { return a.number < b.number; });
  for (std::size_t i = 1; i < entries.size(); ++i) {
    if (entries[i].number == entries[i - 1].number) {
      return fail("script " + std::to_string(entries[i].number) + " given twice");
    }
  }
  const std::vector<std::uint8_t> bytes = qvscript::build_member(entries);
  std::string error;
  if (!qvfile::write_file(out, bytes.data(), bytes.size(), &error)) return fail(error);
  return 0;
}

int disasm(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  std::vector<qvscript::Entry> entries;
  std::string error;
  if (!read_file(path, &bytes, &error)) return fail(error);
  if (!qvscript::read_member(bytes, &entries, &error)) return fail(path + ": " + error);
  for (const qvscript::Entry& e : entries) {
    if (e.number >= 1000) {
      std::printf("script %u: mruby image, %zu bytes\n", e.number, e.data.size());
    } else {
      std::printf("script %u: bytecode, %zu bytes\n%s", e.number, e.data.size(),
                  qvscript::disassemble(e.data).c_str());
    }
  }
  return 0;
}

int assemble_file(const std::string& path, const std::string& out) {
  std::vector<std::uint8_t> text, code;
  std::string error;
  if (!read_file(path, &text, &error)) return fail(error);
  if (!qvscript::assemble(std::string(text.begin(), text.end()), &code, &error)) {
    return fail(path + ": " + error);
  }
  if (!out.empty()) {
    return qvfile::write_file(out, code.data(), code.size(), &error) ? 0 : fail(error);
  }
  for (std::size_t i = 0; i < code.size(); ++i) {
    std::printf("%02X%c", code[i], i + 1 == code.size() || i % 16 == 15 ? '\n' : ' ');
  }
  return 0;
}

}  // namespace

// The status of a command that printed on stdout: the error status with a
// line when stdout did not take it all.
int printed(int status) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    return fail("cannot write the standard output: " + std::string(std::strerror(errno)));
  }
  return status;
}

int main(int argc, char** argv) {
  qvfile::start_program("qvscript", kExitError);
  const std::vector<std::string> a(argv + 1, argv + argc);
  if (a.size() == 1 && (a[0] == "--help" || a[0] == "-h")) {
    std::fputs(kUsage, stdout);
    return printed(0);
  }
  if (a.size() == 2 && a[0] == "disasm") return printed(disasm(a[1]));
  if (a.size() == 2 && a[0] == "asm") return printed(assemble_file(a[1], ""));
  if (a.size() == 4 && a[0] == "asm" && a[2] == "-o") return assemble_file(a[1], a[3]);
  if ((a.size() == 4 || a.size() == 6) && a[0] == "build" && a[2] == "-o") {
    std::string mrbc;
    if (a.size() == 6) {
      if (a[4] != "--mrbc") return usage();
      mrbc = a[5];
    }
    return build(a[1], a[3], mrbc);
  }
  return usage();
}
