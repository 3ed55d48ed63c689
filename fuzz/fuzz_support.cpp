// fuzz_support.cpp - input splitting, the fresh controller, stops caught and
// the seed joiner every fuzz target shares.
#include "fuzz_support.h"

#include <sanitizer/allocator_interface.h>
#include <sanitizer/lsan_interface.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unordered_set>

#include "base/archive.h"
#include "executor/task_entry.h"
#include "loaders/screen_groups.h"
#include "support/container_builder.h"
#include "support/runtime_reset.h"
#include "tovi.h"
#include "tovi_sim.h"
#include "tovi_sim/from.h"

namespace qvfuzz {
namespace {

// Thrown in place of a stop screen, caught by run_to_stop.
struct StopScreen {};

// Blocks allocated while body runs: the most recent ones, so that the blocks
// a stop leaves behind can be told to LeakSanitizer. Cleared before the
// input ends, so that they never hide a leak of a body that returned.
constexpr std::size_t kTrackedBlocks = 1 << 16;
std::array<const volatile void*, kTrackedBlocks> tracked_blocks;
std::size_t tracked_next = 0;
bool tracking = false;

void on_malloc(const volatile void* p, std::size_t /*size*/) {
  if (!tracking) return;
  tracked_blocks[tracked_next % kTrackedBlocks] = p;
  ++tracked_next;
}

void on_free(const volatile void* /*p*/) {}

void forget_tracked() {
  tracked_blocks.fill(nullptr);
  tracked_next = 0;
}

// Blocks of the controller's heap. A stop ends an input wherever the runtime
// was: what it had allocated and not yet handed to a table of its own (or
// to the target) would stay allocated for the life of the target, an input
// after another. So the blocks the body allocated are followed while it
// runs (live); after a stop those still held become stopped, and the
// target's clean-up and the resets of the next input's controller free what
// they know; the next controller then gives back the rest. A block given
// back so is released; the runtime's own free of it later (a table that
// still names it) is dropped, until the heap hands the address out again.
std::unordered_set<void*> live_blocks;
std::unordered_set<void*> stopped_blocks;
std::unordered_set<void*> released_blocks;

void heap_block_made(void* block) {
  if (block == nullptr) return;
  released_blocks.erase(block);
  if (tracking) live_blocks.insert(block);
}

// False when the block was given back already.
bool heap_block_freed(void* block) {
  if (released_blocks.erase(block) != 0) return false;
  live_blocks.erase(block);
  stopped_blocks.erase(block);
  return true;
}

}  // namespace
}  // namespace qvfuzz

extern "C" void __real_f_free(void* block);

namespace qvfuzz {
namespace {

// Blocks from this size up are given back after a stop: the tables a stop
// leaves that add up to an out-of-memory finding. Smaller ones stay, for a
// runtime module may keep a small block of its own for good (allocated once,
// named by a static pointer no reset reaches).
constexpr std::size_t kReleasedBlock = std::size_t{1} << 20;

// Gives back the large blocks of a stopped input that nothing freed since.
void release_stopped_blocks() {
  for (void* block : stopped_blocks) {
    if (__sanitizer_get_allocated_size(block) < kReleasedBlock) continue;
    __real_f_free(block);
    released_blocks.insert(block);
  }
  stopped_blocks.clear();
}

// Writes the files named in argv[3...] to argv[2], kMemberSeparator between
// them: the seed of a target that reads several members.
int join_seed(int argc, char** argv) {
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  for (int i = 3; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "join-seed: cannot read %s\n", argv[i]);
      return 1;
    }
    if (i > 3) out << kMemberSeparator;
    out << in.rdbuf();
  }
  out.flush();
  if (!out) {
    std::fprintf(stderr, "join-seed: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}

}  // namespace

std::vector<std::string_view> split_members(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> pieces;
  for (;;) {
    const std::size_t at = rest.find(kMemberSeparator);
    pieces.push_back(rest.substr(0, at));
    if (at == std::string_view::npos) return pieces;
    rest.remove_prefix(at + kMemberSeparator.size());
  }
}

void fresh_controller() {
  reset_container_layer();
  release_stopped_blocks();
}

void reused_controller() {
  static bool made = false;
  if (!made) {
    made = true;
    fresh_controller();
    f__setvideomode(TOVI_VIDEO_GRAPHICS);
    return;
  }
  reset_container_state();
  install_members({});
  tovi_sim::from_drop_replaced();
  tovi_sim::release();
  tovi_sim::console_clear();
  tovi_sim::clear_draw_log();
  tovi_sim::clear_text_log();
  tovi_sim::clear_input_log();
  tovi_sim::pmc_clear_write_log();
  screen_group_rows_reset();
  noact_table_reset();
  release_stopped_blocks();
}

void install_members(const std::vector<Member>& members) {
  ContainerBuilder b;
  for (const Member& m : members) b.member(m.name, m.data);
  ::install_container(b.bytes(), ZelDatFile);
}

void install_container(const std::uint8_t* data, std::size_t size) {
  tovi_sim::from_add_file(ZelDatFile, data, size);
}

bool run_to_stop(const std::function<void()>& body) {
  forget_tracked();
  live_blocks.clear();
  tracking = true;
  bool returned = true;
  try {
    body();
  } catch (const StopScreen&) {
    returned = false;
  }
  tracking = false;
  if (!returned) {
    stopped_blocks.insert(live_blocks.begin(), live_blocks.end());
    // A stop leaves the members it was reading open.
    for (int c = 0; c < kArchiveChannels; ++c) archive_close(c);
    const std::size_t n = tracked_next < kTrackedBlocks ? tracked_next : kTrackedBlocks;
    for (std::size_t i = 0; i < n; ++i) {
      const volatile void* p = tracked_blocks[i];
      if (p != nullptr && __sanitizer_get_ownership(p) != 0) {
        __lsan_ignore_object(const_cast<const void*>(p));
      }
    }
  }
  forget_tracked();
  live_blocks.clear();
  return returned;
}

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace qvfuzz

// The controller's heap holds kControllerHeap bytes; the simulated
// controller's allocator has no bound of its own, so the fuzz targets link
// with --wrap for it and a request larger than that heap fails here, as it
// would on the controller (the runtime then stops on its out-of-memory
// screen).
constexpr std::size_t kControllerHeap = std::size_t{64} << 20;

extern "C" void* __real_f_malloc(std::size_t size);
extern "C" void* __real_f_calloc(std::size_t count, std::size_t size);
extern "C" void* __real_f_realloc(void* block, std::size_t size);

extern "C" void* __wrap_f_malloc(std::size_t size) {
  void* block = size > kControllerHeap ? nullptr : __real_f_malloc(size);
  qvfuzz::heap_block_made(block);
  return block;
}
extern "C" void* __wrap_f_calloc(std::size_t count, std::size_t size) {
  std::size_t total = 0;
  if (__builtin_mul_overflow(count, size, &total) || total > kControllerHeap) return nullptr;
  void* block = __real_f_calloc(count, size);
  qvfuzz::heap_block_made(block);
  return block;
}
extern "C" void* __wrap_f_realloc(void* block, std::size_t size) {
  if (size > kControllerHeap) return nullptr;
  void* moved = __real_f_realloc(block, size);
  if (moved != nullptr && block != nullptr) qvfuzz::heap_block_freed(block);
  qvfuzz::heap_block_made(moved);
  return moved;
}
extern "C" void __wrap_f_free(void* block) {
  if (block == nullptr || qvfuzz::heap_block_freed(block)) __real_f_free(block);
}

// The stop screens never return on the controller. The fuzz targets link with
// --wrap for them, so that the runtime's calls land here and end the input:
// the floors below the executor call fatal_error_screen, the executor its
// body by name.
extern "C" [[noreturn]] void __wrap__Z19memory_fatal_screeniPKc(int /*kind*/,
                                                                const char* /*detail*/) {
  throw qvfuzz::StopScreen{};
}
extern "C" [[noreturn]] void __wrap__Z18fatal_error_screenv() { throw qvfuzz::StopScreen{}; }
extern "C" [[noreturn]] void __wrap__Z23exec_fatal_error_screenv() { throw qvfuzz::StopScreen{}; }

// The error box a reader shows for bad data is answered with OK at once: the
// box itself waits on touches and keys no fuzz input gives.
extern "C" int __wrap__Z14show_error_boxv() { return 0; }

// "TARGET --join-seed OUT FILE..." writes a seed and exits; otherwise the
// malloc hooks of run_to_stop are installed and libFuzzer goes on.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  if (*argc >= 3 && std::strcmp((*argv)[1], "--join-seed") == 0) {
    std::exit(qvfuzz::join_seed(*argc, *argv));
  }
  __sanitizer_install_malloc_and_free_hooks(qvfuzz::on_malloc, qvfuzz::on_free);
  executor_hooks_install();
  return 0;
}
