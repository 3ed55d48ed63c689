// fake_env.h - a zeroed _env table registered with the simulated controller.
#ifndef QV_TESTS_PLATFORM_FAKE_ENV_H
#define QV_TESTS_PLATFORM_FAKE_ENV_H

#include <cstdint>
#include <vector>

#include "tovi_sim.h"

class FakeEnv {
 public:
  FakeEnv() : bytes_(tovi_sim::kEnvBlockSize * tovi_sim::kEnvBlocks) {}
  void install() { tovi_sim::set_env(bytes_.data(), bytes_.size()); }

  unsigned char* block(int b) { return bytes_.data() + b * tovi_sim::kEnvBlockSize; }
  // First word of stream slot k of block b (0 while free).
  std::uint32_t slot(int b, int k) {
    const unsigned char* p = block(b) + tovi_sim::kEnvStreamSlotOffset[k];
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
  }
  std::uint16_t error(int b) {
    const unsigned char* p = block(b) + tovi_sim::kEnvErrnoOffset;
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
  }
  void clear_error(int b) { block(b)[0] = block(b)[1] = 0; }

 private:
  std::vector<unsigned char> bytes_;
};

#endif  // QV_TESTS_PLATFORM_FAKE_ENV_H
