// qvpack - packs a folder of member files into a screen-data container, lists
// a container and extracts its members.
//
//   qvpack pack DIR -o OUT.MEM    every regular file directly in DIR is a member
//   qvpack list FILE.MEM          one line per member: name, offset, size
//   qvpack extract FILE.MEM DIR   each member as a file in DIR
//
// Sub-folders, links and other non-regular files in DIR are errors (a folder
// is packed exactly as it stands, nothing is silently left out). Members are
// streamed, never held whole in memory; every output file is written to a
// unique temporary and renamed into place (tools/host_files.h). Exit status:
// 0 done, 2 any error (one line on stderr, no output file left half written).
#include <cstdio>
#include <exception>
#include <new>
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

int pack(const std::string& dir, const std::string& out) {
  std::string why;
  if (!qvcontainer::pack_folder(dir, out, &why)) return error(why);
  return 0;
}

int list(const std::string& file) {
  std::vector<qvcontainer::Entry> entries;
  std::string why;
  if (!qvcontainer::read_directory(file, &entries, &why)) return error(why);
  std::fputs(qvcontainer::listing(entries).c_str(), stdout);
  return 0;
}

int extract(const std::string& file, const std::string& dir) {
  std::string why;
  if (!qvcontainer::extract(file, dir, &why)) return error(why);
  return 0;
}

int run(const std::vector<std::string>& args) {
  if (args.size() == 4 && args[0] == "pack" && args[2] == "-o") return pack(args[1], args[3]);
  if (args.size() == 4 && args[0] == "pack" && args[1] == "-o") return pack(args[3], args[2]);
  if (args.size() == 2 && args[0] == "list") return list(args[1]);
  if (args.size() == 3 && args[0] == "extract") return extract(args[1], args[2]);
  return usage();
}

}  // namespace

int main(int argc, char** argv) {
  int status = kExitError;
  try {
    status = run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::bad_alloc&) {
    return error("out of memory");
  } catch (const std::exception& e) {
    return error(e.what());
  }
  if (std::fflush(stdout) != 0) return error("cannot write the standard output");
  return status;
}
