// The run-time random generator: uniform reals in [0, 1), the same sequence
// for a seed on every compiler and machine.
#pragma once

#include <cstdint>

namespace zantil::platform {

class RandomGenerator {
 public:
  explicit RandomGenerator(std::uint64_t seed = 0) { Seed(seed); }
  void Seed(std::uint64_t seed);
  // A single-precision real in [0, 1), built from 24 bits of the generator.
  float Next();
  std::uint32_t NextBits();

 private:
  std::uint64_t state_ = 0;
  std::uint64_t inc_ = 0;
};

}  // namespace zantil::platform
