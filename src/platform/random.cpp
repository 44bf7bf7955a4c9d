#include "platform/random.h"

namespace zantil::platform {

// PCG32 (XSH RR): small, fast and fully defined by its arithmetic, so a seed
// gives the same sequence everywhere.
void RandomGenerator::Seed(std::uint64_t seed) {
  state_ = 0;
  inc_ = (seed << 1u) | 1u;
  NextBits();
  state_ += 0x853c49e6748fea9bULL ^ seed;
  NextBits();
}

std::uint32_t RandomGenerator::NextBits() {
  const std::uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<std::uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float RandomGenerator::Next() {
  // 24 bits fill a float's mantissa exactly, so the value is below 1.
  return static_cast<float>(NextBits() >> 8) * (1.0f / 16777216.0f);
}

}  // namespace zantil::platform
