// qvpack - packs a folder of member files into a screen-data container, lists
// a container and extracts its members.
//
//   qvpack pack DIR -o OUT.MEM    every regular file directly in DIR is a member
//   qvpack pack --compress DIR -o OUT.MEM
//                                 the same, each member stored in the form the
//                                 runtime inflates (see qvcompress.h)
//   qvpack list FILE.MEM          a heading, then one line per member: name,
//                                 offset, size
//   qvpack --help                 the usage on stdout
//   qvpack extract FILE.MEM DIR   each member as a file in DIR
//
// Sub-folders, links and other non-regular files in DIR are errors (a folder
// is packed exactly as it stands, nothing is silently left out). Members are
// streamed, never held whole in memory (with --compress each is read whole
// and kept compressed until the container is written); every output file is
// written to a unique temporary and renamed into place (tools/host_files.h).
// Exit status: 0 done (--help too), 2 any error (one line on stderr, no output file left
// half written): also out of memory, and a listing that could not be written
// whole on stdout (a reader that left: "qvpack: cannot write the standard
// output: Broken pipe"); 128 + the signal's number when SIGTERM, SIGINT or
// SIGHUP stopped it ("qvpack: stopped by SIGTERM"), its temporaries removed.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "tools/qvcompress.h"
#include "tools/host_files.h"
#include "tools/host_process.h"
#include "tools/qvcontainer.h"

namespace {

constexpr int kExitError = 2;

constexpr char kUsage[] =
      "usage: qvpack pack [--compress] DIR -o OUT.MEM\n"
      "       qvpack list FILE.MEM\n"
      "       qvpack extract FILE.MEM DIR\n"
      "pack takes every file directly in DIR; sub-folders and links are errors.\n"
      "--compress stores the members compressed, as the runtime inflates them when\n"
      "the compression switch of QVintenv.dat is on (8-bit .BMP files become\n"
      "compressed bitmaps).\n"
      "list prints one line per member under a heading: its name, its offset in the\n"
      "container and its size in bytes.\n";

// The usage on stderr for a bad command line: the error status.
int usage() {
  std::fputs(kUsage, stderr);
  return kExitError;
}

int error(const std::string& text) {
  std::fprintf(stderr, "qvpack: %s\n", text.c_str());
  return kExitError;
}

int pack(const std::string& dir, const std::string& out, bool compress) {
  std::string why;
  const bool packed = compress
                          ? qvcontainer::pack_folder(dir, out, qvcompress::compress_member, &why)
                          : qvcontainer::pack_folder(dir, out, &why);
  return packed ? 0 : error(why);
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

int run(std::vector<std::string> args) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // "--compress" may stand anywhere after "pack".
  bool compress = false;
  if (!args.empty() && args[0] == "pack") {
    const auto from = std::remove(args.begin() + 1, args.end(), std::string("--compress"));
    compress = from != args.end();
    args.erase(from, args.end());
  }
  if (args.size() == 4 && args[0] == "pack" && args[2] == "-o") {
    return pack(args[1], args[3], compress);
  }
  if (args.size() == 4 && args[0] == "pack" && args[1] == "-o") {
    return pack(args[3], args[2], compress);
  }
  if (args.size() == 2 && args[0] == "list") return list(args[1]);
  if (args.size() == 3 && args[0] == "extract") return extract(args[1], args[2]);
  return usage();
}

}  // namespace

int main(int argc, char** argv) {
  qvfile::start_program("qvpack", kExitError);
  int status = kExitError;
  try {
    status = run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::bad_alloc&) {
    return error(qvfile::kOutOfMemory);
  } catch (const std::exception& e) {
    return error(e.what());
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    return error("cannot write the standard output: " + std::string(std::strerror(errno)));
  }
  return status;
}
