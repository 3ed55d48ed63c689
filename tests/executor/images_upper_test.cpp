// images_upper_test.cpp - a compressed bitmap that cannot be read stops the
// runtime on the executor's fatal screen, its texts on the console before it.
#include <gtest/gtest.h>

#include <string>

#include "base/archive.h"
#include "base/compressed_internal.h"
#include "parts/images_internal.h"
#include "support/container_builder.h"
#include "support/in_child.h"
#include "support/runtime_reset.h"

namespace {

class CompressedImagesTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_container_layer(); }
  void TearDown() override { reset_container_layer(); }
};

TEST_F(CompressedImagesTest, ACompressedBitmapThatCannotBeReadStopsTheRuntime) {
  // Header {4 pixel bytes, 2 x 2}, then no zlib stream.
  const std::string member = std::string("\x04\0\0\0\x02\0\x02\0", 8) + "not a stream";
  install_container(ContainerBuilder().member("BAD.BMP", member).bytes());
  pfnZBmpFunc = zip_load_bitmap;
  qvtest::expect_stop_screen(
      [] {
        archive_open_member(ZelDatFile, "", 0);
        draw_image("BAD.BMP", 0, 0, 0, 0);
      },
      {"ZIP exception in file = BAD.BMP, function = inflate, code = -3\n"
       "Cause:The input data was not the ZIP format.\n",
       "Error is detected in"});
  compressed_reset();
}

}  // namespace
