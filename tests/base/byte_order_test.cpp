// byte_order_test.cpp - the little-endian reads and writes of base/byte_order.h,
// which every record of the screen data, the platform and the PMC goes through.
#include "base/byte_order.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

struct FieldCase {
  int width;
  std::array<std::uint8_t, 4> bytes;
  std::uint64_t value;  // unsigned
  std::int32_t sign;    // le_signed
};

// Fields of 1, 2 and 4 bytes with and without their top bit: the bytes the
// writes lay down are the bytes the reads take back, lowest byte first.
TEST(ByteOrder, FieldsReadAndWriteLowestByteFirst) {
  const FieldCase cases[] = {
      {1, {0x7F}, 0x7F, 127},
      {1, {0x80}, 0x80, -128},
      {2, {0x34, 0x12}, 0x1234, 0x1234},
      {2, {0xFE, 0xFF}, 0xFFFE, -2},
      {4, {0x78, 0x56, 0x34, 0x12}, 0x12345678, 0x12345678},
      {4, {0x00, 0x00, 0x00, 0x80}, 0x80000000, INT32_MIN},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(le_bytes(c.bytes.data(), c.width), c.value);
    EXPECT_EQ(le_signed(c.bytes.data(), c.width), c.sign);
    std::array<std::uint8_t, 5> out;
    out.fill(0xAA);
    le_put_bytes(out.data(), c.value, c.width);
    for (int i = 0; i < c.width; ++i) EXPECT_EQ(out[i], c.bytes[i]) << "byte " << i;
    EXPECT_EQ(out[c.width], 0xAA) << "a write stays in its width";
    if (c.width == 2) {
      out.fill(0xAA);
      le_put_u16(out.data(), static_cast<std::uint16_t>(c.value));
      EXPECT_EQ(le_u16(out.data()), c.value);
      EXPECT_EQ(le_i16(out.data()), c.sign);
      EXPECT_EQ(out[2], 0xAA);
    }
    if (c.width == 4) {
      out.fill(0xAA);
      le_put_u32(out.data(), static_cast<std::uint32_t>(c.value));
      EXPECT_EQ(le_u32(out.data()), c.value);
      EXPECT_EQ(le_i32(out.data()), c.sign);
      EXPECT_EQ(out[4], 0xAA);
    }
  }
}

// A bit range of the PMC spans up to eight bytes: the highest byte lands in
// the top of the 64-bit value and comes back from it.
TEST(ByteOrder, EightBytesKeepTheirOrder) {
  const std::array<std::uint8_t, 8> bytes = {1, 2, 3, 4, 5, 6, 7, 0x88};
  EXPECT_EQ(le_bytes(bytes.data(), 8), 0x8807060504030201ULL);
  std::array<std::uint8_t, 8> out = {};
  le_put_bytes(out.data(), 0x8807060504030201ULL, 8);
  EXPECT_EQ(out, bytes);
  EXPECT_EQ(le_bytes(bytes.data(), 0), 0U);
}

}  // namespace
