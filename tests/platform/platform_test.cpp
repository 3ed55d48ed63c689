// Heap with fault injection, F-ROM files, optional functions looked up by name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fake_env.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

// Checks the simulated platform through the f_ calls a runtime makes, while tovi_sim calls set
// limits, inject failures and read back counters. SetUp resets the simulation and then installs
// the fake env, so a failing call can leave its error number where env_.error(0) reads it. The
// heap tests look for a null result with an error number and for an old block that stays whole.
// The serial, F-ROM and library tests check buffer limits, lookup by name and output arguments
// left alone on failure.
class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tovi_sim::reset();
    env_.install();
  }
  FakeEnv env_;
};

TEST_F(PlatformTest, InjectedAllocationFailuresLeaveBlocksIntact) {
  // The limit lets two allocations through: f_malloc(8) and f_calloc(2, 4) use them up, so the
  // f_realloc below is the first to fail.
  tovi_sim::fail_allocations_after(2);
  auto* p = static_cast<char*>(f_malloc(8));
  ASSERT_NE(p, nullptr);
  std::strcpy(p, "kept");
  void* q = f_calloc(2, 4);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(env_.error(0), 0);

  // The result is compared, not assigned to p. A failed f_realloc leaves the old block with its
  // owner, and storing the null would lose the only pointer to it.
  EXPECT_EQ(f_realloc(p, 4096), nullptr);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrNoMemory);
  EXPECT_STREQ(p, "kept");
  // The limit is not a single failure: after the f_realloc these two calls are refused as well,
  // until -1 lifts it.
  EXPECT_EQ(f_malloc(1), nullptr);
  EXPECT_EQ(f_calloc(1, 1), nullptr);

  tovi_sim::fail_allocations_after(-1);
  p = static_cast<char*>(f_realloc(p, 4096));
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p, "kept");
  f_free(p);
  f_free(q);
  f_free(nullptr);
}

TEST_F(PlatformTest, TheNthAllocationFailsAloneAndEveryCallCounts) {
  const std::uint64_t before = tovi_sim::allocation_count();
  // Counting starts here: the f_malloc is call 1, the f_calloc call 2 and the f_realloc call 3.
  // Block a must survive that failure, because it is freed further down.
  tovi_sim::fail_nth_allocation(3);
  void* a = f_malloc(8);
  void* b = f_calloc(1, 8);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(f_realloc(a, 64), nullptr) << "the third call fails";
  EXPECT_EQ(env_.error(0), tovi_sim::kErrNoMemory);
  void* c = f_malloc(8);
  EXPECT_NE(c, nullptr) << "the calls after it succeed";
  EXPECT_EQ(tovi_sim::allocation_count() - before, 4u) << "the failed call counts too";
  f_free(a);
  f_free(b);
  f_free(c);

  // Arms a failure for the second call from now and then withdraws it. If 0 did not cancel it, b
  // would come back null.
  tovi_sim::fail_nth_allocation(2);
  tovi_sim::fail_nth_allocation(0);
  a = f_malloc(1);
  b = f_malloc(1);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(b, nullptr) << "0 takes the failure back";
  f_free(a);
  f_free(b);
}

TEST_F(PlatformTest, CallocRefusesACountThatOverflows) {
  // With a 64-bit size_t the product is 2^63 * 2, which wraps to 0. Without an overflow check it
  // would pass for a zero-byte request and return a block.
  EXPECT_EQ(f_calloc(SIZE_MAX / 2 + 1, 2), nullptr);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrNoMemory);
  // Zero bytes still give a block of their own: null only means failure.
  void* p = f_malloc(0);
  EXPECT_NE(p, nullptr);
  f_free(p);
}

TEST_F(PlatformTest, TheHeapHoldsAtMostItsSize) {
  tovi_sim::set_heap_size(1 << 20);
  // Requests past the size fail before the C heap is asked (the sanitizer
  // build would stop on a request of gigabytes).
  EXPECT_EQ(f_calloc(std::size_t{1} << 31, 4), nullptr);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrNoMemory);
  // Cleared so that the next check proves the second refusal stored the number itself.
  env_.clear_error(0);
  EXPECT_EQ(f_malloc((std::size_t{1} << 20) + 1), nullptr);
  EXPECT_EQ(env_.error(0), tovi_sim::kErrNoMemory);

  // 600 KiB is 614400 bytes. One such block fits in the 1048576-byte heap, but two need 1228800.
  void* a = f_malloc(600 * 1024);
  ASSERT_NE(a, nullptr);
  EXPECT_GE(tovi_sim::heap_used(), 600u * 1024);
  EXPECT_EQ(f_malloc(600 * 1024), nullptr) << "the two would pass the size";
  auto* b = static_cast<char*>(f_malloc(100));
  ASSERT_NE(b, nullptr);
  std::strcpy(b, "kept");
  // Growing b has to fail while a is held, and b must keep its text because it is still in use.
  EXPECT_EQ(f_realloc(b, 600 * 1024), nullptr);
  EXPECT_STREQ(b, "kept");
  f_free(a);  // its bytes come back to the heap
  // With a gone the request fits, even if the old 100 bytes stay charged while the block moves.
  b = static_cast<char*>(f_realloc(b, 600 * 1024));
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b, "kept");
  f_free(b);
  // An exact zero shows that whatever was charged for a block is given back in full, including
  // across the f_realloc.
  EXPECT_EQ(tovi_sim::heap_used(), 0u);
  EXPECT_EQ(tovi_sim::kDefaultHeapSize, 64u << 20);
}

// A runtime that sends without end holds no more than the line's buffers:
// the loopback fills the receive buffer and loses the rest, and the bytes
// kept as sent are the last MiB.
TEST_F(PlatformTest, TheSerialLineKeepsBoundedBuffers) {
  const std::int32_t params[11] = {};
  ASSERT_EQ(f_rs_open(1, params, "rw"), 0);
  const std::string piece(1000, 'a');
  // Five writes send 5000 bytes. Each reports 1000 taken, although the receive buffer stops at
  // 4096 and the other 904 are lost, so the return value does not show the loss.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(f_rs_write(piece.data(), 1000, 1), 1000);
  EXPECT_EQ(f_rs_buffer(1, 0), 4096);
  EXPECT_EQ(f_rs_buffer(1, 0), f_rs_buffer(1, 4));
  char got[10];
  ASSERT_EQ(f_rs_read(got, 10, 1), 10);
  ASSERT_EQ(f_rs_putc('z', 1), 1);
  // 4096 held, less the 10 read, plus the one byte from f_rs_putc gives 4087.
  EXPECT_EQ(f_rs_buffer(1, 0), 4087);  // room again for what came after
  std::string chunk(64 * 1024, 'b');
  for (int i = 0; i < 40; ++i) {
    // Stamps the chunk's last byte with a digit. The final round has i = 39 and writes '9', so
    // sent.back() shows that the newest bytes are the ones kept out of 2.5 MiB.
    chunk.back() = static_cast<char>('0' + i % 10);
    f_rs_write(chunk.data(), static_cast<std::int32_t>(chunk.size()), 1);
  }
  const std::string sent = tovi_sim::serial_sent();
  EXPECT_EQ(sent.size(), std::size_t{1} << 20);
  EXPECT_EQ(sent.back(), '9');
  EXPECT_EQ(f_rs_buffer(1, 0), 4096);
}

TEST_F(PlatformTest, FromFilesAreFoundByNameIgnoringCase) {
  const unsigned char bytes[] = {1, 2, 3, 0xFF};
  tovi_sim::from_add_file("QVF0QVDT.MEM", bytes, sizeof bytes);
  tovi_sim::from_add_file("EMPTY.DAT", nullptr, 0);

  tovi_from_info info{};
  ASSERT_EQ(f_aux_from_rdqvdatainfo("qvf0qvdt.mem", &info), 0);
  ASSERT_EQ(info.size, sizeof bytes);
  EXPECT_EQ(std::memcmp(info.data, bytes, sizeof bytes), 0);
  EXPECT_NE(info.data, static_cast<const void*>(bytes)) << "the bytes are copied";

  tovi_from_info empty{};
  ASSERT_EQ(f_aux_from_rdqvdatainfo("EMPTY.DAT", &empty), 0);
  EXPECT_EQ(empty.size, 0u);
  // An empty file still has a non-null address, so callers must tell a found file by the return
  // value or the size, not by the pointer.
  EXPECT_NE(empty.data, nullptr);

  const int marker = 0;
  // The names are near misses: no extension, a trailing space, an empty name and an unknown one.
  // The marker address and 77 show that a failed lookup does not write to info.
  for (const char* name : {"QVF0QVDT", "QVF0QVDT.MEM ", "", "NOSUCH.MEM"}) {
    tovi_from_info untouched{&marker, 77};
    EXPECT_EQ(f_aux_from_rdqvdatainfo(name, &untouched), -1) << name;
    EXPECT_EQ(untouched.data, &marker);
    EXPECT_EQ(untouched.size, 77u);
  }
  EXPECT_EQ(f_aux_from_rdqvdatainfo(nullptr, &info), -1);
  EXPECT_EQ(f_aux_from_rdqvdatainfo("EMPTY.DAT", nullptr), -1);

  // Replacing a file keeps the old mapping readable.
  const unsigned char newer[] = {9, 9};
  tovi_sim::from_add_file("QVF0QVDT.MEM", newer, sizeof newer);
  tovi_from_info now{};
  ASSERT_EQ(f_aux_from_rdqvdatainfo("QVF0QVDT.MEM", &now), 0);
  EXPECT_EQ(now.size, 2u);
  EXPECT_EQ(std::memcmp(now.data, newer, sizeof newer), 0);
  // info was filled before the replacement, so the old bytes must stay allocated after the name
  // points to new ones.
  EXPECT_EQ(std::memcmp(info.data, bytes, sizeof bytes), 0);
}

TEST_F(PlatformTest, HostFilesMapAsFromFiles) {
  const std::string path = ::testing::TempDir() + "tovi_from_test.bin";
  {
    // The stream lives in its own block so that it is closed, and its 9 bytes flushed, before the
    // file is mapped.
    std::ofstream out(path, std::ios::binary);
    out << "container";
  }
  std::string error;
  ASSERT_TRUE(tovi_sim::from_map_host_file("QVF0QVDT.MEM", path, &error)) << error;
  tovi_from_info info{};
  ASSERT_EQ(f_aux_from_rdqvdatainfo("QVF0QVDT.MEM", &info), 0);
  EXPECT_EQ(std::string(static_cast<const char*>(info.data), info.size), "container");

  // A failed mapping names the path in its error and registers nothing, so the lookup of OTHER.MEM
  // still answers -1.
  EXPECT_FALSE(tovi_sim::from_map_host_file("OTHER.MEM", path + ".missing", &error));
  EXPECT_NE(error.find(".missing"), std::string::npos) << error;
  EXPECT_EQ(f_aux_from_rdqvdatainfo("OTHER.MEM", &info), -1);

  // A file larger than the F-ROM is refused; one that fills it is taken.
  tovi_sim::set_from_size(8);
  EXPECT_FALSE(tovi_sim::from_map_host_file("OTHER.MEM", path, &error));
  EXPECT_EQ(error, path + ": 9 bytes, more than the F-ROM holds (8 bytes)");
  EXPECT_EQ(f_aux_from_rdqvdatainfo("OTHER.MEM", &info), -1);
  tovi_sim::set_from_size(9);
  EXPECT_TRUE(tovi_sim::from_map_host_file("OTHER.MEM", path, &error)) << error;
  std::remove(path.c_str());

  // A FIFO is refused at once, never waited on; so is a folder.
  const std::string fifo = ::testing::TempDir() + "tovi_from_test.fifo";
  // Opening a FIFO for reading normally blocks until a writer appears, so the kind of file has to
  // be found out without such an open, or the test hangs.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& other : {fifo, ::testing::TempDir()}) {
    EXPECT_FALSE(tovi_sim::from_map_host_file("OTHER.MEM", other, &error));
    EXPECT_EQ(error, other + ": not a regular file");
  }
  std::remove(fifo.c_str());
}

TEST_F(PlatformTest, OptionalFunctionsAreFoundByNameUnlessHidden) {
  void* lib = f_os_loadlib(TOVI_LIBRARY_NAME);
  ASSERT_NE(lib, nullptr);
  // The lookup gives the address of the linked function itself, so a call by name and a direct
  // call run the same code.
  EXPECT_EQ(f_os_getproc(lib, "f_crt_chgdspsize"), reinterpret_cast<void*>(&f_crt_chgdspsize));
  EXPECT_EQ(f_os_getproc(lib, "f_os_getmemstatus"), reinterpret_cast<void*>(&f_os_getmemstatus));
  void* rdalm = f_os_getproc(lib, "f_cnc_rdalmmsg3");
  ASSERT_EQ(rdalm, reinterpret_cast<void*>(&f_cnc_rdalmmsg3));
  // The count goes both ways: it offers room for 5 records and comes back as the number delivered.
  std::int16_t count = 5;
  std::vector<unsigned char> records(5 * 268);
  EXPECT_EQ(reinterpret_cast<int (*)(std::int16_t, std::int16_t*, void*)>(rdalm)(0, &count,
                                                                                records.data()),
            0);
  EXPECT_EQ(count, 0);  // no alarms
  // The count is set to 5 again inside the argument, since the call before left it at 0.
  EXPECT_EQ(f_cnc_rdalmmsg3(0, &(count = 5), nullptr), 5);  // no room for records
  EXPECT_EQ(f_os_getproc(lib, "f_no_such_function"), nullptr);

  // Hiding takes effect on a handle that is already open and touches this one name only. Showing
  // it again restores the lookup.
  tovi_sim::hide_function("f_os_getmemstatus", true);
  EXPECT_EQ(f_os_getproc(lib, "f_os_getmemstatus"), nullptr);
  EXPECT_NE(f_os_getproc(lib, "f_crt_chgdspsize"), nullptr);
  tovi_sim::hide_function("f_os_getmemstatus", false);
  EXPECT_NE(f_os_getproc(lib, "f_os_getmemstatus"), nullptr);
  EXPECT_EQ(f_os_freelib(lib), 0);

  EXPECT_EQ(f_os_loadlib("libtovi_no_such_library.so"), nullptr);
  EXPECT_EQ(f_os_getproc(nullptr, "f_crt_chgdspsize"), nullptr);
}

}  // namespace
