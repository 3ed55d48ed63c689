// Tests of compressed members and bitmaps: what passes through, how the
// output buffers of the channels grow, the texts of every failure, and that
// no inflation writes past the room it was given.
#include "base/compressed_internal.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "archive_fixture.h"
#include "base/memfile.h"
#include "tools/qvcompress.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

// Text of n bytes that compresses well but is not all one byte.
std::string lines_text(std::size_t n) {
  std::string s;
  for (int i = 0; s.size() < n; ++i) s += "LINE " + std::to_string(i) + "\n";
  s.resize(n);
  return s;
}

// n bytes that deflate cannot shrink.
Bytes noise(std::size_t n) {
  Bytes b(n);
  // The fixed seed gives the same bytes on each run. The product wraps modulo 2^32, and bits 16 to
  // 23 are taken because the low bits of such a generator repeat after short periods.
  std::uint32_t x = 12345;
  for (auto& c : b) {
    x = x * 1103515245u + 12345u;
    c = static_cast<std::uint8_t>(x >> 16);
  }
  return b;
}

// Builds a member with a size header: a zero word, the announced size, then the stream from byte
// 8. The announced size need not match what the stream inflates to, which is what the failure
// cases use.
Bytes sized(std::uint32_t announced, const Bytes& stream) {
  Bytes out(8, 0);
  std::memcpy(out.data() + 4, &announced, 4);
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}

// Header of a compressed bitmap: announced size at byte 0, width at byte 4, height at byte 6, zlib
// stream from byte 8. Nothing is checked here, so negative or contradictory values can be built.
Bytes bitmap_member(std::uint32_t s, std::int16_t w, std::int16_t h, const Bytes& stream) {
  Bytes out(8);
  std::memcpy(out.data(), &s, 4);
  std::memcpy(out.data() + 4, &w, 2);
  std::memcpy(out.data() + 6, &h, 2);
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}

// A zlib stream that needs a preset dictionary.
Bytes stream_with_dictionary(const std::string& text) {
  // The zeroed fields make zlib use its own default allocator.
  z_stream z = {};
  deflateInit(&z, Z_BEST_COMPRESSION);
  const std::string dict = "DICTIONARY";
  // The dictionary has to be set after deflateInit and before the first deflate. It marks the
  // stream header, so inflate stops with Z_NEED_DICT (2) instead of giving data.
  deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dict.data()),
                       static_cast<uInt>(dict.size()));
  Bytes out(256);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  // One call finishes the stream because 256 bytes are ample for the short texts passed here.
  // total_out is then the stream's real length.
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// What one call of the member hook gave.
struct Inflated {
  // Not owned. It points into the caller's member when that passes through, or into the channel's
  // slot buffer when it was inflated, so read it before the member goes away or the slot is used
  // again.
  const std::uint8_t* data = nullptr;
  std::int32_t size = 0;
  std::string error;
  std::string cause;
  std::string text() const {
    return data == nullptr ? "" : std::string(reinterpret_cast<const char*>(data), size);
  }
};

// The slot buffers and their capacities are globals that outlive a test. The reset on both sides
// lets each test start from the initial capacities, which the expected sizes rely on: slot 1
// starts at 8192 bytes, whatever an earlier test grew it to.
class ZipTest : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    compressed_reset();
  }
  void TearDown() override {
    compressed_reset();
    ArchiveTest::TearDown();
  }

  // Calls the hook directly, without a container. The size goes in as the stored length and comes
  // back as the inflated one; both texts start empty so they can be copied even when the call
  // writes neither.
  static Inflated inflate_member(const char* name, const Bytes& member, int channel = 0) {
    Inflated r;
    char error[kZipTextSize] = "";
    char cause[kZipTextSize] = "";
    r.size = static_cast<std::int32_t>(member.size());
    r.data = zip_inflate_entry(name, member.data(), &r.size, error, cause, channel);
    r.error = error;
    r.cause = cause;
    return r;
  }
};

// ---- members ---------------------------------------------------------------------------

TEST_F(ZipTest, MembersThatAreNeverCompressedPassThroughUntouched) {
  const Bytes raw = bytes_of("not a zlib stream at all");
  const Bytes funclist = bytes_of("0000 plain function list\n");
  const struct {
    const char* name;
    // A reference, not a copy: the test compares addresses to show that the hook returned the
    // caller's own bytes.
    const Bytes& data;
  } cases[] = {
      {"QVINTENV.DAT", raw}, {"QVintenv.dat", raw}, {"EDITION.DAT", raw},
      {"QVSCRIPT.DAT", raw}, {"USERPARM.DAT", raw}, {"LOGO.JPG", raw},
      {"logo.jpg", raw},     {"PICTURE.BMP", raw},  {"FUNCLIST.DAT", funclist},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Inflated r = inflate_member(c.name, c.data);
    EXPECT_EQ(r.data, c.data.data());
    EXPECT_EQ(r.size, static_cast<std::int32_t>(c.data.size()));
  }
  // No output buffer was needed.
  EXPECT_EQ(g_pDecompData[0], nullptr);
}

TEST_F(ZipTest, ACompressedMemberReadsAsItsTextThroughTheContainer) {
  const std::string text = lines_text(5000);
  install_container(ContainerBuilder()
                        .member("SCREEN2.INF", qvcompress::deflate_bytes(bytes_of(text)))
                        .member("LANG.TXT", qvcompress::sized_stream(bytes_of("A\nB\n")))
                        .bytes());
  // With the hook set, the archive reader hands members to the inflater as they are opened, so the
  // size and the lines read below are those of the inflated text.
  pfnZCmpFunc = zip_inflate_entry;
  ASSERT_EQ(memfile_open("SCREEN2.INF", "r"), 1);
  EXPECT_EQ(archive_member_size(0), 5000);
  std::string read;
  char line[100];
  while (memfile_gets(line, sizeof line) != nullptr) read += line;
  EXPECT_EQ(read, text);
  memfile_close();

  // A member with a size header on another channel.
  ASSERT_EQ(archive_open_member(ZelDatFile, "lang.txt", 2), 0);
  EXPECT_EQ(ArchiveChannel[2].member_data, g_pDecompData[2]);
  EXPECT_EQ(read_lines(3, 100, 2), (std::vector<std::string>{"A\n", "B\n", "<END>"}));
  archive_close(2);
}

TEST_F(ZipTest, TheInflatersMemoryComesFromThePlatformHeapAndIsGivenBack) {
  const Bytes member = qvcompress::deflate_bytes(bytes_of(lines_text(300)));
  ASSERT_NE(inflate_member("A.DAT", member).data, nullptr);  // makes the slot's buffer
  f_clock();  // marks where the second inflation starts in the call log
  ASSERT_NE(inflate_member("A.DAT", member).data, nullptr);
  const std::vector<std::string> calls = tovi_sim::last_calls();
  // Searches from the end for the latest marker. The base() of the reverse iterator found is the
  // element just after the marker, where the counting starts.
  auto it = std::find_if(calls.rbegin(), calls.rend(),
                         [](const std::string& c) { return c.ends_with(" f_clock"); });
  // Without the marker, base() would be the start of the log and the calls of the first inflation
  // would be counted too. That one also allocates the slot's buffer, which stays allocated and
  // would upset the balance.
  ASSERT_NE(it, calls.rend());
  int mallocs = 0;
  int frees = 0;
  for (auto call = it.base(); call != calls.end(); ++call) {
    mallocs += call->ends_with(" f_malloc");
    frees += call->ends_with(" f_free");
  }
  // At least one allocation must be seen, otherwise equal counts of zero would pass without
  // showing anything.
  EXPECT_GE(mallocs, 1);
  EXPECT_EQ(mallocs, frees);
}

// The capacity a slot has after one member with a size header.
struct SlotCase {
  const char* name;
  int channel;
  std::uint32_t size;  // inflated
  std::int32_t capacity;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SlotCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const SlotCase& c, std::ostream* os) {
  *os << c.name << " " << c.size << " on " << c.channel;
}

// Takes WithParamInterface rather than TestWithParam because ZipTest already derives from
// ::testing::Test, and a second Test base would be ambiguous.
class SlotGrowthTest : public ZipTest, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(SlotGrowthTest, SizeHeaderSetsTheCapacity) {
  const SlotCase& c = GetParam();
  const std::string text = lines_text(c.size);
  const Inflated r = inflate_member(c.name, qvcompress::sized_stream(bytes_of(text)), c.channel);
  ASSERT_NE(r.data, nullptr) << r.error << r.cause;
  EXPECT_EQ(r.data, g_pDecompData[c.channel]);
  EXPECT_EQ(r.text(), text);
  EXPECT_EQ(zip_slot_capacity[c.channel], c.capacity);
}

// An M.TXT member that does not fit grows its slot to exactly its size, while one of 5000 bytes
// leaves slot 1 at its 8192. OBID*.LST members grow in steps: 0x9000 gives 0x10000 and 0x11000
// gives 0x18000, but 0x20001, past those steps, is taken exactly. On slot 0 the 5000 byte list
// leaves 0x18000.
INSTANTIATE_TEST_SUITE_P(Sizes, SlotGrowthTest,
                         ::testing::Values(SlotCase{"M.TXT", 1, 20000, 20000},
                                           SlotCase{"M.TXT", 1, 5000, 8192},
                                           SlotCase{"m.txt", 0, 200000, 200000},
                                           SlotCase{"OBID1.LST", 1, 5000, 8192},
                                           SlotCase{"ObidX.lst", 2, 0x9000, 0x10000},
                                           SlotCase{"OBIDA.LST", 1, 0x11000, 0x18000},
                                           SlotCase{"OBIDA.LST", 0, 5000, 0x18000},
                                           SlotCase{"OBIDA.LST", 0, 0x20001, 0x20001}));

TEST_F(ZipTest, AGrownSlotKeepsItsCapacityAndABiggerMemberReplacesItsBuffer) {
  ASSERT_NE(inflate_member("A.TXT", qvcompress::sized_stream(bytes_of(lines_text(10000))), 1).data,
            nullptr);
  const std::uint8_t* first = g_pDecompData[1];
  // A smaller member reuses the buffer; the capacity stays.
  ASSERT_NE(inflate_member("B.TXT", qvcompress::sized_stream(bytes_of("x")), 1).data, nullptr);
  EXPECT_EQ(g_pDecompData[1], first);
  EXPECT_EQ(zip_slot_capacity[1], 10000);
  // A member without a header may now fill the whole capacity.
  const std::string big = lines_text(9000);
  const Inflated r = inflate_member("C.DAT", qvcompress::deflate_bytes(bytes_of(big)), 1);
  EXPECT_EQ(r.text(), big);
}

TEST_F(ZipTest, NameTestsIgnoreCaseAndTheExtensionStartsAtTheFirstDot) {
  const std::string text = lines_text(9000);
  // A ".txt" member whose first word is not 0 has no size header: it inflates
  // into the current capacity, which is too small on slot 1.
  Inflated r = inflate_member("PLAIN.TXT", qvcompress::deflate_bytes(bytes_of(text)), 1);
  EXPECT_EQ(r.data, nullptr);
  EXPECT_EQ(r.error, "ZIP exception in file = PLAIN.TXT, function = inflate, code = -5\n");
  // "A.B.TXT" has the extension ".B.TXT": its size header is taken for the
  // stream, which is then no zlib stream.
  r = inflate_member("A.B.TXT", qvcompress::sized_stream(bytes_of(text)), 1);
  EXPECT_EQ(r.error, "ZIP exception in file = A.B.TXT, function = inflate, code = -3\n");
  // Lower case names are tested as upper case ones.
  r = inflate_member("obidlist.lst", qvcompress::sized_stream(bytes_of(text)), 1);
  EXPECT_EQ(r.text(), text);
}

// One corrupted member, the texts it must fail with.
struct FailCase {
  const char* label;
  const char* name;
  Bytes member;
  int channel;
  // Null marks the one case whose member and texts the test body completes itself.
  const char* error;
  const char* cause;
};
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.label; }

std::vector<FailCase> fail_cases() {
  const Bytes text = bytes_of(lines_text(3000));
  Bytes stream = qvcompress::deflate_bytes(text);
  // Dropping 10 bytes removes the 4 byte check sum and the end of the deflate data, so inflate
  // runs out of input before the end of the stream and reports -5.
  Bytes truncated(stream.begin(), stream.end() - 10);
  Bytes bad_check = stream;
  // Only the last byte of the Adler-32 check sum changes. The data itself inflates in full, so the
  // failure comes from the final comparison.
  bad_check.back() ^= 0xFF;
  // Two ways to overrun the 8192 bytes of slot 1. The noise stream is already longer than the slot
  // as stored and fails as "malloc", code -4, before inflating. The text of 9000 bytes is short as
  // stored and fails as "inflate", code -5, while inflating.
  const Bytes incompressible = qvcompress::deflate_bytes(noise(9000));
  const Bytes big = qvcompress::deflate_bytes(bytes_of(lines_text(9000)));
  // An announced size is checked against the stream's length before the slot grows. Deflate
  // expands by about a thousand times at most, so 0x7FFFFFFF is refused for this short stream.
  // 0xFFFFFFF0 would be -16 as a signed 32 bit size and must be refused the same way. A size of
  // 1000 is plausible, so that case fails later, when the 3000 byte text overruns it.
  return {
      {"StreamTruncated", "T.DAT", truncated, 0,
       "ZIP exception in file = T.DAT, function = inflate, code = -5\n",
       "There was not enough room in the memory."},
      {"SizedStreamTruncated", "T.TXT", qvcompress::sized_stream(text), 0, nullptr, nullptr},
      {"NotAStream", "N.DAT", bytes_of("plain text, never compressed\n"), 0,
       "ZIP exception in file = N.DAT, function = inflate, code = -3\n",
       "The input data was not the ZIP format."},
      {"CheckSumWrong", "C.DAT", bad_check, 0,
       "ZIP exception in file = C.DAT, function = inflate, code = -3\n",
       "The input data was not the ZIP format."},
      {"EmptyMember",
       "E.DAT",
       {},
       0,
       "ZIP exception in file = E.DAT, function = inflate, code = -5\n",
       "There was not enough room in the memory."},
      {"NeedsDictionary", "D.DAT", stream_with_dictionary("HELLO DICTIONARY"), 0,
       "ZIP exception in file = D.DAT, function = inflate, code = 2\n",
       "A preset dictionary was needed at this point."},
      {"InflatesPastTheSlot", "B.DAT", big, 1,
       "ZIP exception in file = B.DAT, function = inflate, code = -5\n",
       "There was not enough room in the memory."},
      {"CompressedLargerThanTheSlot", "R.DAT", incompressible, 1,
       "ZIP exception in file = R.DAT, function = malloc, code = -4\n",
       "There was not enough memory."},
      {"InflatesPastItsAnnouncedSize", "S.TXT", sized(1000, stream), 0,
       "ZIP exception in file = S.TXT, function = inflate, code = -5\n",
       "There was not enough room in the memory."},
      {"AnnouncedSizeNoStreamCanGive", "L.TXT", sized(0x7FFFFFFF, stream), 0,
       "ZIP exception in file = L.TXT, function = inflate, code = -3\n",
       "The input data was not the ZIP format."},
      {"AnnouncedSizePastTheIntRange", "OBIDL.LST", sized(0xFFFFFFF0u, stream), 0,
       "ZIP exception in file = OBIDL.LST, function = inflate, code = -3\n",
       "The input data was not the ZIP format."},
  };
}

class FailTest : public ZipTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(FailTest, FailsWithItsTexts) {
  // A copy, since the case without texts is changed below and GetParam gives a const reference.
  FailCase c = GetParam();
  if (c.error == nullptr) {
    // Cut the stream behind a size header.
    c.member.resize(c.member.size() - 10);
    c.error = "ZIP exception in file = T.TXT, function = inflate, code = -5\n";
    c.cause = "There was not enough room in the memory.";
  }
  // Read before the call, because a refused size must leave the capacity as it was.
  const std::int32_t capacity = zip_slot_capacity[c.channel];
  const Inflated r = inflate_member(c.name, c.member, c.channel);
  EXPECT_EQ(r.data, nullptr);
  EXPECT_EQ(r.error, c.error);
  EXPECT_EQ(r.cause, c.cause);
  // No size that fails grows a slot.
  EXPECT_EQ(zip_slot_capacity[c.channel], capacity);
}

// The labels become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Corrupted, FailTest, ::testing::ValuesIn(fail_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ZipTest, AStreamLongerThanItsAnnouncedSizeWritesNothingPastThatSize) {
  // The slot's buffer exists and is marked; the member announces 1000 bytes
  // but inflates to 3000.
  ASSERT_NE(inflate_member("X.DAT", qvcompress::deflate_bytes(bytes_of("x"))).data, nullptr);
  std::memset(g_pDecompData[0], '#', kZipSlot0Capacity);
  const Inflated r =
      inflate_member("S.TXT", sized(1000, qvcompress::deflate_bytes(bytes_of(lines_text(3000)))));
  EXPECT_EQ(r.data, nullptr);
  const auto* out = g_pDecompData[0];
  // The first 1000 bytes are still delivered into the buffer although the call fails. The text
  // holds no '#', so any mark missing behind them would be a write past the announced size.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), 1000), lines_text(1000));
  EXPECT_TRUE(
      std::all_of(out + 1000, out + kZipSlot0Capacity, [](std::uint8_t b) { return b == '#'; }));
}

// ---- bitmaps ---------------------------------------------------------------------------

class BitmapTest : public ZipTest {
 protected:
  void SetUp() override {
    ZipTest::SetUp();
    pfnZCmpFunc = zip_inflate_entry;
  }

  // Installs the members and opens the container alone on channel 0, as the
  // image reader finds it.
  static void install(const ContainerBuilder& b) {
    // A failed ASSERT returns from this helper only, and needs its void return type.
    install_container(b.bytes());
    ASSERT_EQ(archive_open_member(ZelDatFile, "", 0), 0);
  }

  // On success the caller owns image and gives it back with f_free. The -7 is a width and height
  // that no bitmap here has, so an output left unwritten stands out.
  struct Loaded {
    std::uint8_t* image = nullptr;
    std::int16_t w = -7;
    std::int16_t h = -7;
    std::string error;
    std::string cause;
  };
  static Loaded load(const char* name) {
    Loaded l;
    char error[kZipTextSize] = "";
    char cause[kZipTextSize] = "";
    l.image = zip_load_bitmap(name, &l.w, &l.h, error, cause);
    l.error = error;
    l.cause = cause;
    return l;
  }
};

TEST_F(BitmapTest, PixelsComeOutPairSwappedInThePutImageLayout) {
  // Width 3, height 2: rows padded to 4 bytes, 8 pixel bytes swapped.
  Bytes member;
  std::string why;
  ASSERT_TRUE(qvcompress::compressed_bitmap(3, 2, {1, 2, 3, 4, 5, 6}, &member, &why)) << why;
  install(ContainerBuilder().member("IMG.BMP", member));
  Loaded l = load("IMG.BMP");
  ASSERT_NE(l.image, nullptr) << l.error << l.cause;
  EXPECT_EQ(l.w, 3);
  EXPECT_EQ(l.h, 2);
  // The first four bytes are width 3 and height 2 as little-endian words. The padded rows 1 2 3 0
  // and 4 5 6 0 follow with the bytes of each pair exchanged: 2 1 0 3 and 5 4 0 6.
  const Bytes expected = {3, 0, 2, 0, 2, 1, 0, 3, 5, 4, 0, 6};
  EXPECT_EQ(Bytes(l.image, l.image + expected.size()), expected);
  // The block is s + 132 bytes; the rest is zero.
  EXPECT_TRUE(std::all_of(l.image + expected.size(), l.image + 8 + 132,
                          [](std::uint8_t b) { return b == 0; }));
  // The member stays open for the caller.
  EXPECT_EQ(ArchiveChannel[0].member_open, 1);
  f_free(l.image);
}

TEST_F(BitmapTest, APutImageOfTheBlockShowsThePlainRows) {
  std::vector<std::uint8_t> pixels(5 * 3);
  // The values 10 to 24 are distinct and nonzero, so a pixel swapped, shifted or taken from the
  // padding of the odd width shows up as a wrong value.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(10 + i);
  Bytes member;
  std::string why;
  ASSERT_TRUE(qvcompress::compressed_bitmap(5, 3, pixels, &member, &why)) << why;
  install(ContainerBuilder().member("IMG.BMP", member));
  // The display has to be in graphics mode before the image is put on it.
  ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
  Loaded l = load("IMG.BMP");
  ASSERT_NE(l.image, nullptr);
  f__putimage(20, 30, l.image, TOVI_GPSET);
  f_free(l.image);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      EXPECT_EQ(tovi_sim::pixel(0, 20 + x, 30 + y), pixels[y * 5 + x]) << x << "," << y;
    }
  }
}

TEST_F(BitmapTest, AStreamShorterThanTheAnnouncedSizeLeavesZeros) {
  const Bytes stream = qvcompress::deflate_bytes({9, 9});
  // The header announces 4 bytes for 2 x 2 pixels but the stream gives two. A short but complete
  // stream is no error; the missing pixels read as 0.
  install(ContainerBuilder().member("IMG.BMP", bitmap_member(4, 2, 2, stream)));
  Loaded l = load("IMG.BMP");
  ASSERT_NE(l.image, nullptr);
  EXPECT_EQ(Bytes(l.image + 4, l.image + 8), (Bytes{9, 9, 0, 0}));
  f_free(l.image);
}

// The block is the rows and 132 bytes, however large a size the header
// announces (up to what the stream could give: about a thousand times it).
TEST_F(BitmapTest, TheBlockIsSizedByTheRowsNotByTheAnnouncedSize) {
  const Bytes stream = qvcompress::deflate_bytes(Bytes(16, 7));
  // As large as the plausibility check lets through, and far more than the 16 bytes of the rows.
  const auto announced = static_cast<std::uint32_t>(stream.size() * 1000);
  install(ContainerBuilder().member("IMG.BMP", bitmap_member(announced, 4, 4, stream)));
  const std::size_t before = tovi_sim::heap_used();
  Loaded l = load("IMG.BMP");
  ASSERT_NE(l.image, nullptr) << l.error << l.cause;
  // 148 bytes: 4 of header, 16 of rows and 128 spare. The difference also shows that the
  // inflater's working memory has been given back by now.
  EXPECT_EQ(tovi_sim::heap_used() - before, 16u + 132u);
  EXPECT_EQ(Bytes(l.image + 4, l.image + 20), Bytes(16, 7));
  EXPECT_TRUE(std::all_of(l.image + 20, l.image + 16 + 132, [](std::uint8_t b) { return b == 0; }));
  f_free(l.image);
}

TEST_F(BitmapTest, AnEmptyImageIsAnImage) {
  install(
      ContainerBuilder().member("IMG.BMP", bitmap_member(0, 0, 5, qvcompress::deflate_bytes({}))));
  Loaded l = load("IMG.BMP");
  ASSERT_NE(l.image, nullptr) << l.error << l.cause;
  EXPECT_EQ(l.w, 0);
  EXPECT_EQ(l.h, 5);
  f_free(l.image);
}

struct BitmapFailCase {
  const char* label;
  Bytes member;  // empty: no member at all
  // The step named in the error text, followed there by the code.
  const char* function;
  int code;
  const char* cause;
};
void PrintTo(const BitmapFailCase& c, std::ostream* os) { *os << c.label; }

std::vector<BitmapFailCase> bitmap_fail_cases() {
  const Bytes rows(16, 7);  // 4 x 4
  const Bytes stream = qvcompress::deflate_bytes(rows);
  // Loses the 4 byte check sum and two bytes of deflate data, so the end of the stream is never
  // reached.
  const Bytes truncated(stream.begin(), stream.end() - 6);
  const Bytes longer = qvcompress::deflate_bytes(Bytes(40, 7));
  const char* room = "There was not enough room in the memory.";
  // Rows are padded to an even width before they are compared with the announced size: 3 x 5
  // pixels are 15 bytes but need 4 * 5 = 20, so a size of 15 is refused. A stream may pass neither
  // its announced size, as with 40 bytes against 16, nor the block: with 400 announced, 4 x 4
  // pixels leave room for 16 + 128 = 144 bytes, and the stream gives 145.
  return {
      {"NoSuchMember", {}, "FromOpen", -101, "QV drive cannot open the file."},
      {"HeaderCutShort", {1, 2, 3, 4, 5}, "aux_from_read", -102, "QV drive cannot read the file."},
      {"NegativeWidth", bitmap_member(16, -4, 4, stream), "inflate", -5, room},
      {"NegativeHeight", bitmap_member(16, 4, -1, stream), "inflate", -5, room},
      {"RowsLargerThanTheSize", bitmap_member(15, 4, 4, stream), "inflate", -5, room},
      {"OddWidthRowsLargerThanTheSize", bitmap_member(15, 3, 5, stream), "inflate", -5, room},
      {"StreamPastTheAnnouncedSize", bitmap_member(16, 4, 4, longer), "inflate", -5, room},
      {"StreamPastTheRowsAndTheSpareBytes",
       bitmap_member(400, 4, 4, qvcompress::deflate_bytes(Bytes(16 + 129, 7))), "inflate", -5, room},
      {"StreamTruncated", bitmap_member(16, 4, 4, truncated), "inflate", -5, room},
      {"NotAStream", bitmap_member(16, 4, 4, rows), "inflate", -3,
       "The input data was not the ZIP format."},
      {"SizeNoStreamCanGive", bitmap_member(0x7FFFFF00, 4, 4, stream), "inflate", -3,
       "The input data was not the ZIP format."},
      {"SizePastTheIntRange", bitmap_member(0xFFFFFFFFu, 4, 4, stream), "inflate", -3,
       "The input data was not the ZIP format."},
  };
}

class BitmapFailTest : public BitmapTest, public ::testing::WithParamInterface<BitmapFailCase> {};

TEST_P(BitmapFailTest, FailsWithItsTextsAndClosesChannel0) {
  const BitmapFailCase& c = GetParam();
  ContainerBuilder b;
  // Keeps the container from being empty in the case that leaves IMG.BMP out, so the failure is
  // that of a missing member.
  b.member("OTHER.TXT", qvcompress::sized_stream(bytes_of("x")));
  if (!c.member.empty()) b.member("IMG.BMP", c.member);
  install(b);
  const Loaded l = load("IMG.BMP");
  EXPECT_EQ(l.image, nullptr);
  EXPECT_EQ(l.error, "ZIP exception in file = IMG.BMP, function = " + std::string(c.function) +
                         ", code = " + std::to_string(c.code) + "\n");
  EXPECT_EQ(l.cause, c.cause);
  // A failed load closes the container on channel 0, whereas a successful one leaves the member
  // open for the caller.
  EXPECT_EQ(ArchiveChannel[0].container_open, 0);
}

INSTANTIATE_TEST_SUITE_P(Corrupted, BitmapFailTest, ::testing::ValuesIn(bitmap_fail_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
