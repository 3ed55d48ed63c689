// Variable names of the screen data: PMC names to image bytes and (with a
// path digit) to PMC addresses, the named areas of the runtime with their
// bounds, the field buffers, and the
// no-action states of the start-up members that act on real PMC bits.
#include "datafunc/var_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/noact_table.h"
#include "base/screen_group_rows.h"
#include "base/signals.h"
#include "base/startup_config.h"
#include "base/text_conv.h"
#include "datafunc/pmc_image.h"
#include "var_names_fixture.h"

namespace {

// ---- PMC names -------------------------------------------------------------------------

TEST_F(VarNamesTest, PmcByteNamesResolveToImageBytes) {
  // Without an image the PC_ names have no bytes to point at, so it is built before the first
  // resolve.
  standard_image();
  SignalLocation loc;
  // The lower-case area letter asks for the inverted signal. A writable array rather than a
  // literal lets the test check that the resolver leaves the caller's characters alone.
  char name[] = "PC_Bx[12]";
  EXPECT_EQ(resolve_byte_var("PC_BX[12]", &loc), kVarMemory);
  EXPECT_EQ(loc.tag, SignalLocation::Tag::kMemory);
  EXPECT_EQ(loc.mem, image_at(kAreaX, 12));
  // mem_size counts the bytes from the resolved one to the end of its range: X ends at 127, so 128
  // - 12 = 116.
  EXPECT_EQ(loc.mem_size, 116u);  // X12..X127
  EXPECT_EQ(resolve_byte_var(name, &loc), kVarMemory | kVarInverted);
  EXPECT_EQ(loc.mem, image_at(kAreaX, 12));
  EXPECT_STREQ(name, "PC_Bx[12]");                         // the caller's text is kept
  EXPECT_EQ(resolve_byte_var("PC_BR", &loc), kVarMemory);  // no index: 0
  EXPECT_EQ(loc.mem, image_at(kAreaR, 0));
  EXPECT_EQ(find_byte_var("PC_BD[99]"), image_at(kAreaD, 99));

  // The refresh shows the PMC through the resolved byte.
  tovi_sim::pmc_set_byte(1, kAreaX, 12, 0x05);
  // The simulator's byte reaches the image only through this snapshot; the resolved pointer stays
  // the same and sees the new contents.
  pmc_range_snapshot(get_pmc_area_table(), get_pmc_area_count());
  ASSERT_EQ(resolve_byte_var("PC_Bx[12]", &loc), 5);
  // The image holds 0x05 and the location is read as inverted, so each bit flips and the result is
  // 0xFA.
  EXPECT_EQ(read_signal(5, &loc), 0xFA);
}

TEST_F(VarNamesTest, PmcWordAndLongNamesMustLieInOneRange) {
  standard_image();
  SignalLocation loc;
  EXPECT_EQ(resolve_word_var("PC_WD[10]", &loc), kVarMemory);
  EXPECT_EQ(loc.mem, image_at(kAreaD, 10));
  // D10 to D99 are 90 bytes.
  EXPECT_EQ(loc.mem_size, 90u);
  EXPECT_EQ(resolve_long_var("PC_LR[96]", &loc), kVarMemory);
  // The last starts that still fit: a word at D98 takes D98 and D99, a long at X124 takes X124 to
  // X127, as the long at R96 above takes R96 to R99.
  EXPECT_EQ(find_word_var("PC_WD[98]"), image_at(kAreaD, 98));
  EXPECT_EQ(find_long_var("PC_LX[124]"), image_at(kAreaX, 124));
}

TEST_F(VarNamesTest, PathNamesResolveToPmcAddressesAfterATestRead) {
  // This test builds no image of its own: a name with a path digit yields a packed PMC address
  // instead of a pointer into the mirror.
  SignalLocation loc;
  char name[] = "1PC_Bx[12]";
  EXPECT_EQ(resolve_byte_var("1PC_BX[12]", &loc), kVarPmc);
  EXPECT_EQ(loc.tag, SignalLocation::Tag::kPmc);
  EXPECT_EQ(loc.pmc, pmc_addr_pack(1003, 12));
  // Inverted, and the same again: the caller's text stays as it was.
  EXPECT_EQ(resolve_byte_var(name, &loc), kVarPmc | kVarInverted);
  EXPECT_EQ(resolve_byte_var(name, &loc), kVarPmc | kVarInverted);
  EXPECT_STREQ(name, "1PC_Bx[12]");
  EXPECT_EQ(loc.pmc, pmc_addr_pack(1003, 12));
  EXPECT_EQ(resolve_word_var("1PC_WD[100]", &loc), kVarPmc);
  EXPECT_EQ(loc.pmc, pmc_addr_pack(1009, 100));
  EXPECT_EQ(find_byte_var("1PC_BX[12]"), nullptr);  // not a memory address
  EXPECT_TRUE(writes().empty());                    // the test reads write nothing

  PmcAddr a{};
  // The second argument is the size code, and 0 accepts only the PC_B prefix. The lines below
  // break one part of the name at a time: an extra letter, a missing bracket, an unknown area, no
  // path digit, and last a size code that is refused.
  EXPECT_EQ(parse_path_pmc_name("1PC_WX[0]", 0, &a), -1);  // the size decides the prefix
  EXPECT_EQ(parse_path_pmc_name("1PC_BXY[0]", 0, &a), -1);
  EXPECT_EQ(parse_path_pmc_name("1PC_BX0]", 0, &a), -1);
  EXPECT_EQ(parse_path_pmc_name("1PC_BX[0", 0, &a), -1);
  EXPECT_EQ(parse_path_pmc_name("1PC_BQ[0]", 0, &a), -1);
  EXPECT_EQ(parse_path_pmc_name("PC_BX[0]", 0, &a), -1);
  EXPECT_EQ(parse_path_pmc_name("1PC_BX[0]", 3, &a), -1);
  EXPECT_EQ(resolve_byte_var("1XYZ", &loc), kVarNone);
  EXPECT_EQ(loc.tag, SignalLocation::Tag::kNone);
  // Only the leading digit counts here, so "9x" passes although it is no valid name, while 0 is
  // not a path. A name that passes can still fail to resolve, as 1XYZ does above.
  EXPECT_EQ(is_path_pmc_name("9x"), 1);
  EXPECT_EQ(is_path_pmc_name("0PC_BX[1]"), 0);
  EXPECT_EQ(pmc_letter_index("PC_BZ"), 13);
  EXPECT_EQ(pmc_letter_index("PC_B"), -1);
}

// ---- named areas ----------------------------------------------------------------------

struct AreaCase {
  const char* name;
  int width;  // 1 byte, 2 word, 4 long
  bool resolves;
};

// Each row of the table below runs as its own test, with the fixture set up and torn down around
// it.
class NamedAreaTest : public VarNamesTest, public ::testing::WithParamInterface<AreaCase> {};

TEST_P(NamedAreaTest, IndexAndWidthMustLieInsideTheArea) {
  const AreaCase& c = GetParam();
  SignalLocation loc;
  // The width picks the resolver, and with it the number of bytes that must fit behind the index.
  const std::uint8_t kind = c.width == 1   ? resolve_byte_var(c.name, &loc)
                            : c.width == 2 ? resolve_word_var(c.name, &loc)
                                           : resolve_long_var(c.name, &loc);
  EXPECT_EQ(kind, c.resolves ? kVarMemory : kVarNone);
  if (c.resolves) {
    // A resolved location must have room for the whole value, not just its first byte.
    EXPECT_GE(loc.mem_size, static_cast<std::uint32_t>(c.width));
  }
}

// The pairs around each limit fix the sizes: BVAL ends after byte 49, while WVAL and LVAL end
// after byte 199, so the last word starts at 198 and the last long at 196. The twenty-digit index
// is too large for 64 bits and must be refused, not wrapped into range.
INSTANTIATE_TEST_SUITE_P(
    Areas, NamedAreaTest,
    ::testing::Values(AreaCase{"BVAL[0]", 1, true}, AreaCase{"BVAL[49]", 1, true},
                      AreaCase{"BVAL[50]", 1, false}, AreaCase{"BVAL[-1]", 1, false},
                      AreaCase{"WVAL", 2, true}, AreaCase{"WVAL[198]", 2, true},
                      AreaCase{"WVAL[199]", 2, false}, AreaCase{"LVAL[196]", 4, true},
                      AreaCase{"LVAL[197]", 4, false}, AreaCase{"SOFTKEY", 2, true},
                      AreaCase{"SOFTKEY[1]", 2, false}, AreaCase{"ZELE_SOFT[0]", 2, true},
                      AreaCase{"BSignal[77]", 1, true},  // the index is ignored
                      AreaCase{"bval[0]", 1, false},     // names compare exactly
                      AreaCase{"BVAL[99999999999999999999]", 1, false},
                      AreaCase{"WVAL[0]", 1, false},  // a word name is no byte name
                      AreaCase{"NOSUCH", 1, false}, AreaCase{"", 2, false},
                      AreaCase{"PC_", 1, false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(VarNamesTest, OffsetsCountInBytes) {
  EXPECT_EQ(find_word_var("WVAL[4]"), find_word_var("WVAL") + 4);  // the third word
  EXPECT_EQ(find_long_var("LVAL[8]"), find_long_var("LVAL[0]") + 8);
  EXPECT_EQ(find_fval_var("FVAL[3]"), find_fval_var("FVAL") + 3);
  EXPECT_NE(find_fval_var("FVAL[192]"), nullptr);
  EXPECT_EQ(find_fval_var("FVAL[193]"), nullptr);
  EXPECT_EQ(find_fval_var("WVAL[0]"), nullptr);

  SignalLocation w;
  ASSERT_EQ(resolve_word_var("WVAL[3]", &w), kVarMemory);  // odd offsets work
  EXPECT_EQ(write_var_word(kVarMemory, 0x1234, &w), 0);
  EXPECT_EQ(read_signal_word(kVarMemory, &w), 0x1234);
  SignalLocation b;
  ASSERT_EQ(resolve_byte_var("BVAL[10]", &b), kVarMemory);
  EXPECT_EQ(write_var_bit(kVarMemory, 2, kVarBitSet, &b), 0);
  // Bit 2 alone gives 4, which also relies on BVAL[10] being zero before the write.
  EXPECT_EQ(read_signal(kVarMemory, &b), 4);
  // These areas are the runtime's own memory, so writing them must cause no PMC write.
  EXPECT_TRUE(writes().empty());
}

TEST_F(VarNamesTest, RuntimeWordsAreReachedByName) {
  SignalLocation loc;
  ASSERT_EQ(resolve_word_var("ZELE_SOFT", &loc), kVarMemory);
  EXPECT_EQ(write_var_word(kVarMemory, 0x01E8, &loc), 0);
  EXPECT_EQ(cncscrn_request, 0x01E8);

  ASSERT_EQ(resolve_byte_var("BSignal", &loc), kVarMemory);
  // Set after the resolve on purpose: the location points at the variable itself, so a later
  // change is seen without resolving again.
  blink_state0 = 0x21;
  EXPECT_EQ(read_signal(kVarMemory, &loc), 0x21);

  std::uint8_t state[4] = {1, 2, 3, 4};
  // The table is borrowed for a local array, so the saved one must be put back before the test
  // ends. slot_count is what limits the index: 3 is the last slot of 4.
  const NoActTbl saved = noact_tbl;
  noact_tbl.state = state;
  noact_tbl.slot_count = 4;
  EXPECT_EQ(find_byte_var("GetILStatus[3]"), state + 3);
  EXPECT_EQ(find_byte_var("GetILStatus[4]"), nullptr);
  noact_tbl = saved;
  EXPECT_EQ(find_byte_var("GetILStatus[0]"), nullptr);  // no table: nothing
}

TEST_F(VarNamesTest, WatchBytesFollowTheScreenBeingLoaded) {
  std::uint8_t watch[3 * kSwWatchBytes] = {};
  std::int32_t screen = 2;
  EXPECT_EQ(find_byte_var("SWwatch[3]"), nullptr);  // no buffer yet
  // The screen number is handed over by address, so the changes to it below take effect without
  // another call.
  set_swwatch_addr(watch, 3, &screen);
  // Each screen has 100 bytes, so byte 3 of screen 2 lies at 2 * 100 + 3 = 203.
  EXPECT_EQ(find_byte_var("SWwatch[3]"), watch + 203);
  EXPECT_EQ(find_byte_var("SWwatch[99]"), watch + 299);
  EXPECT_EQ(find_byte_var("SWwatch[100]"), nullptr);
  screen = 0;
  EXPECT_EQ(find_byte_var("SWwatch"), watch);
  // With three screens the valid numbers are 0 to 2; 3 would point behind the buffer.
  screen = 3;
  EXPECT_EQ(find_byte_var("SWwatch[0]"), nullptr);
}

// ---- field buffers ---------------------------------------------------------------------

TEST_F(VarNamesTest, FieldBuffersLiveBehindTheirSlots) {
  EXPECT_EQ(alloc_var_buffer("mfld[100]", 8), nullptr);
  EXPECT_EQ(alloc_var_buffer("CPVAL[50]", 8), nullptr);
  EXPECT_EQ(alloc_var_buffer("ifld[-1]", 8), nullptr);
  EXPECT_EQ(alloc_var_buffer("MFLD[1]", 8), nullptr);
  EXPECT_NE(alloc_var_buffer("CPVAL[49]", 8), nullptr);
  EXPECT_NE(alloc_var_buffer("ifld", 8), nullptr);

  VarBuffer* slot = alloc_var_buffer("mfld[99]", 8);
  ASSERT_NE(slot, nullptr);
  std::memset(slot->data, 'x', 8);
  // A smaller request reuses the buffer and clears only the 4 bytes asked for, so the rest keeps
  // its old contents.
  EXPECT_EQ(alloc_var_buffer("mfld[99]", 4), slot);
  EXPECT_EQ(std::string(slot->data, 8), std::string(4, '\0') + "xxxx");  // cleared its size
  // Growing keeps the slot's address, so callers should hold the slot and read its data pointer
  // again after each request.
  EXPECT_EQ(alloc_var_buffer("mfld[99]", 64), slot);  // a larger buffer behind the slot
  EXPECT_GE(slot->size, 64u);
  EXPECT_EQ(std::string(slot->data, 64), std::string(64, '\0'));

  // From here every allocation fails: mfld[98] has no buffer yet and gets none, while mfld[99]
  // already holds at least 64 bytes.
  tovi_sim::fail_allocations_after(0);
  EXPECT_EQ(alloc_var_buffer("mfld[98]", 8), nullptr);
  EXPECT_EQ(alloc_var_buffer("mfld[99]", 16), slot);  // fits: no allocation
  // Lifts the limit again so that later code can allocate.
  tovi_sim::fail_allocations_after(-1);
  free_var_buffers();
  EXPECT_EQ(slot->data, nullptr);
}

// ---- bits written by name --------------------------------------------------------------

TEST_F(VarNamesTest, BitWrittenThroughANameReachesThePmcOnce) {
  standard_image();
  SignalLocation loc;
  const std::uint8_t kind = resolve_byte_var("PC_BR[10]", &loc);
  ASSERT_EQ(kind, kVarMemory);
  // Setting bit 3 of a zero byte writes 8. The write goes to the PMC and into the image together,
  // so the read below needs no snapshot.
  EXPECT_EQ(write_var_bit(kind, 3, kVarBitSet, &loc), 0);
  ASSERT_EQ(writes().size(), 1u);
  EXPECT_EQ(writes()[0].area, kAreaR);
  EXPECT_EQ(writes()[0].address, 10u);
  EXPECT_EQ(writes()[0].value, 8u);
  EXPECT_EQ(read_signal(kind, &loc), 8);  // the image holds the byte at once

  const std::uint8_t pkind = resolve_byte_var("1PC_Bd[5]", &loc);
  ASSERT_EQ(pkind, kVarPmc | kVarInverted);
  tovi_sim::pmc_set_byte(1, kAreaD, 5, 0xFF);
  // The other bits come from the PMC's current byte: 0xFF without bit 6 (0x40) is 0xBF.
  EXPECT_EQ(write_var_bit(pkind, 6, kVarBitSet, &loc), 0);  // inverted: clears
  ASSERT_EQ(writes().size(), 2u);
  EXPECT_EQ(writes()[1].value, 0xBFu);
}

// ---- signals of the start-up members --------------------------------------------------


TEST_F(StartupSignalsTest, NoActionStatesAreReachedByNameAndDynamicSlotsSeeTheImage) {
  tovi_sim::pmc_set_byte(1, kAreaR, 4, 0x81);
  install_container(ContainerBuilder()
                        .member("PMCINFO.TXT", "R 0 99\n")
                        .member("NOACTTBL.INF", "2 1\n9 7 0 0\n-5 4 0 1\n")
                        .bytes());
  // The image comes before the table, because the table's rows keep pointers into it. No snapshot
  // follows, so the PMC byte is set ahead of both.
  build_image();
  ASSERT_EQ(noacttbl_read(), 0);
  ASSERT_NE(noact_tbl.table, nullptr);
  EXPECT_EQ(noact_tbl.table->rows[1]->image, image_at(kAreaR, 4));
  SignalLocation loc;
  ASSERT_EQ(resolve_byte_var("GetILStatus[1]", &loc), kVarMemory);
  // R4 holds 0x81 and its inverse is 0x7E. The kind is plain kVarMemory, so the inversion is
  // already in the stored state and not added by the read.
  EXPECT_EQ(read_signal(kVarMemory, &loc), 0x7E);  // the inverted byte
  // The table has two slots, 0 and 1, so index 2 names nothing.
  EXPECT_EQ(resolve_byte_var("GetILStatus[2]", &loc), kVarNone);
}

}  // namespace
