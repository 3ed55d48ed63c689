// archive_fixture.h - a fresh simulated controller and closed channels for
// each test of the container layer.
#ifndef QV_TESTS_BASE_ARCHIVE_FIXTURE_H
#define QV_TESTS_BASE_ARCHIVE_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/archive.h"
#include "support/container_builder.h"
#include "support/runtime_reset.h"

class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_container_layer(); }
  void TearDown() override { reset_container_layer(); }

  // Reads the rest of the member on channel with a line buffer of size bytes,
  // n times; "<END>" stands for a result of -1.
  static std::vector<std::string> read_lines(int n, std::int32_t size, int channel = 0) {
    std::vector<std::string> out;
    std::vector<char> buf(static_cast<std::size_t>(size) + 1, '#');
    for (int i = 0; i < n; ++i) {
      if (archive_read_line(buf.data(), size, channel) == -1) {
        out.push_back("<END>");
      } else {
        out.push_back(buf.data());
      }
    }
    return out;
  }

  // Read position of channel, from the member data pointer.
  static std::int32_t position(int channel = 0) { return ArchiveChannel[channel].position; }
};

#endif
