#pragma once

#include <cstdint>

namespace karven {

// Seam: pseudo-random integers 0 ... 32767. The workbench's generator is the
// 32-bit linear congruential one, state = state * 214013 + 2531011 (mod 2^32),
// output bits 16 ... 30 of the state. A run's generator starts from its seed:
// a given one (tests, reproducible runs) or a fresh one (FreshSeed); the run
// reports it, and the same seed repeats the run.
class RandomSource {
 public:
  static constexpr int kMax = 32767;
  virtual ~RandomSource() = default;
  virtual void Seed(std::uint32_t seed) = 0;
  virtual int Next() = 0;
  // The seed the source was last seeded with (0 for a fixed sequence).
  virtual std::uint32_t StartSeed() const { return 0; }
};

class LcgRandomSource : public RandomSource {
 public:
  LcgRandomSource();  // seeded with a fresh seed (FreshSeed)
  explicit LcgRandomSource(std::uint32_t seed) : state_(seed), seed_(seed) {}
  void Seed(std::uint32_t seed) override { state_ = seed_ = seed; }
  int Next() override {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7fffu);
  }
  std::uint32_t StartSeed() const override { return seed_; }

 private:
  std::uint32_t state_ = 1;
  std::uint32_t seed_ = 1;
};

// A seed from a fresh source: std::random_device mixed with the nanoseconds of
// the clock, so that runs started in the same second (or by processes started
// together) draw different seeds.
std::uint32_t FreshSeed();

// The seed of run `index` of a study (a sweep, a comparison over seeds) whose
// base seed is `base`: the upper 32 bits of SplitMix64's output function
// applied to base + (index + 1) * 0x9E3779B97F4A7C15 (mod 2^64), which is the
// (index + 1)-th output of SplitMix64 started from the state `base`:
//   z = base + (index + 1) * 0x9E3779B97F4A7C15
//   z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9
//   z = (z ^ (z >> 27)) * 0x94D049BB133111EB
//   seed = (z ^ (z >> 31)) >> 32
// Neighbouring indices (and bases) give unrelated seeds, where base + index
// would start the generators of neighbouring runs on correlated sequences.
std::uint32_t StudySeed(std::uint32_t base, std::uint64_t index);

}  // namespace karven
