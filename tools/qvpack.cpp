// qvpack - packs a folder of member files into a screen-data container, lists
// a container and extracts its members.
//
//   qvpack pack DIR -o OUT.MEM    every regular file directly in DIR is a member
//   qvpack pack --compress DIR -o OUT.MEM
//                                 the same, each member stored in the form the
//                                 runtime inflates (see qvcompress.h)
//   qvpack list FILE.MEM          one line per member: name, offset, size
//   qvpack extract FILE.MEM DIR   each member as a file in DIR
//
// Sub-folders, links and other non-regular files in DIR are errors (a folder
// is packed exactly as it stands, nothing is silently left out). Exit status:
// 0 done, 2 any error (one line on stderr, nothing written).
#include <cstdio>
#include <string>
#include <vector>

#include "tools/qvcompress.h"
#include "tools/qvcontainer.h"

namespace {

constexpr int kExitError = 2;

int usage() {
  std::fputs(
      "usage: qvpack pack [--compress] DIR -o OUT.MEM\n"
      "       qvpack list FILE.MEM\n"
      "       qvpack extract FILE.MEM DIR\n"
      "pack takes every file directly in DIR; sub-folders and links are errors.\n"
      "--compress stores the members compressed, as the runtime inflates them when\n"
      "the compression switch of QVintenv.dat is on (8-bit .BMP files become\n"
      "compressed bitmaps).\n",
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

int pack(const std::string& dir, const std::string& out, bool compress) {
  qvcontainer::Container c;
  std::string why;
  if (!qvcontainer::read_folder(dir, &c, &why, out)) return error(why);
  if (compress && !qvcompress::compress_members(&c, &why)) return error(why);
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
  std::vector<std::string> args(argv + 1, argv + argc);
  // "--compress" may stand anywhere after "pack".
  bool compress = false;
  if (!args.empty() && args[0] == "pack") {
    for (auto it = args.begin() + 1; it != args.end();) {
      if (*it == "--compress") {
        compress = true;
        it = args.erase(it);
      } else {
        ++it;
      }
    }
  }
  int status = kExitError;
  if (args.size() == 4 && args[0] == "pack" && args[2] == "-o") {
    status = pack(args[1], args[3], compress);
  } else if (args.size() == 4 && args[0] == "pack" && args[1] == "-o") {
    status = pack(args[3], args[2], compress);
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
