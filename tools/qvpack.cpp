// qvpack - packs a folder of member files into a screen-data container, lists
// a container and extracts its members.
//
//   qvpack pack DIR -o OUT.MEM    every regular file directly in DIR is a member
//   qvpack list FILE.MEM          one line per member: name, offset, size
//   qvpack extract FILE.MEM DIR   each member as a file in DIR
//
// Sub-folders, links and other non-regular files in DIR are errors (a folder
// is packed exactly as it stands, nothing is silently left out). Exit status:
// 0 done, 2 any error (one line on stderr, nothing written).
#include <cstdio>
#include <string>
#include <vector>

#include "tools/qvcontainer.h"

namespace {

constexpr int kExitError = 2;

int usage() {
  std::fputs(
      "usage: qvpack pack DIR -o OUT.MEM\n"
      "       qvpack list FILE.MEM\n"
      "       qvpack extract FILE.MEM DIR\n"
      "pack takes every file directly in DIR; sub-folders and links are errors.\n",
      stderr);
  return kExitError;
}

int error(const std::string& text) {
  std::fprintf(stderr, "qvpack: %s\n", text.c_str());
  return kExitError;
}

bool load(const std::string& path, qvcontainer::Container* c, std::string* why) {
  std::vector<std::uint8_t> bytes;
  if (!qvcontainer::read_file(path, &bytes, why)) return false;
  if (!qvcontainer::parse(bytes, c, why)) {
    *why = path + ": " + *why;
    return false;
  }
  return true;
}

int pack(const std::string& dir, const std::string& out) {
  qvcontainer::Container c;
  std::string why;
  if (!qvcontainer::read_folder(dir, &c, &why, out)) return error(why);
  if (!qvcontainer::write_file_atomic(out, qvcontainer::build(c), &why)) return error(why);
  return 0;
}

int list(const std::string& file) {
  qvcontainer::Container c;
  std::string why;
  if (!load(file, &c, &why)) return error(why);
  std::fputs(qvcontainer::listing(c).c_str(), stdout);
  return 0;
}

int extract(const std::string& file, const std::string& dir) {
  qvcontainer::Container c;
  std::string why;
  if (!load(file, &c, &why)) return error(why);
  if (!qvcontainer::write_folder(c, dir, &why)) return error(why);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  int status = kExitError;
  if (args.size() == 4 && args[0] == "pack" && args[2] == "-o") {
    status = pack(args[1], args[3]);
  } else if (args.size() == 4 && args[0] == "pack" && args[1] == "-o") {
    status = pack(args[3], args[2]);
  } else if (args.size() == 2 && args[0] == "list") {
    status = list(args[1]);
  } else if (args.size() == 3 && args[0] == "extract") {
    status = extract(args[1], args[2]);
  } else {
    return usage();
  }
  if (std::fflush(stdout) != 0) return error("cannot write the standard output");
  return status;
}
