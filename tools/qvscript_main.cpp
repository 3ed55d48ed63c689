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
// Other files in DIR are errors. Exit status: 0 done (--help too), 2 any
// error (one line on stderr, no output file left half written).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/host_files.h"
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

// Runs mrbc -g -o out source; true when it succeeded.
bool run_mrbc(const std::string& mrbc, const std::string& source, const std::string& out) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    execl(mrbc.c_str(), mrbc.c_str(), "-g", "-o", out.c_str(), source.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
    *error = name + ": no mrbc given (--mrbc)";
    return false;
  }
  char temp[] = "/tmp/qvscript-XXXXXX";
  const int fd = mkstemp(temp);
  if (fd < 0) {
    *error = "cannot create a temporary file";
    return false;
  }
  close(fd);
  const bool ok = run_mrbc(mrbc, file.string(), temp) && read_file(temp, &entry->data, error);
  unlink(temp);
  if (!ok && error->empty()) *error = name + ": mrbc failed";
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

int main(int argc, char** argv) {
  qvfile::ignore_file_size_signal();
  const std::vector<std::string> a(argv + 1, argv + argc);
  if (a.size() == 1 && (a[0] == "--help" || a[0] == "-h")) {
    std::fputs(kUsage, stdout);
    return std::fflush(stdout) == 0 ? 0 : kExitError;
  }
  if (a.size() == 2 && a[0] == "disasm") return disasm(a[1]);
  if (a.size() == 2 && a[0] == "asm") return assemble_file(a[1], "");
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
