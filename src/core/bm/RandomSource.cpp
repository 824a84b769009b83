#include "bm/RandomSource.h"

#include <chrono>
#include <random>

namespace karven {

namespace {

constexpr std::uint64_t kGoldenGamma = 0x9E3779B97F4A7C15ull;

// SplitMix64's output function (Steele, Lea and Flood 2014): a bijection of
// 64-bit words whose every output bit depends on every input bit.
std::uint64_t Mix64(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

LcgRandomSource::LcgRandomSource() : LcgRandomSource(FreshSeed()) {}

std::uint32_t FreshSeed() {
  std::uint64_t entropy = 0;
  try {
    std::random_device device;
    entropy = (static_cast<std::uint64_t>(device()) << 32) ^ device();
  } catch (const std::exception&) {
    // No device: the clocks alone.
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch();
  const std::uint64_t clock =
      static_cast<std::uint64_t>(
          std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()) ^
      Mix64(static_cast<std::uint64_t>(ticks.count()));
  return static_cast<std::uint32_t>(Mix64(entropy ^ Mix64(clock + kGoldenGamma)) >> 32);
}

std::uint32_t StudySeed(std::uint32_t base, std::uint64_t index) {
  return static_cast<std::uint32_t>(Mix64(base + (index + 1) * kGoldenGamma) >> 32);
}

}  // namespace karven
