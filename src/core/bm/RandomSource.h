#pragma once

#include <cstdint>

namespace karven {

// Seam: pseudo-random integers 0 ... 32767. The workbench's generator is the
// 32-bit linear congruential one, state = state * 214013 + 2531011 (mod 2^32),
// output bits 16 ... 30 of the state. Seeded from the clock in seconds, or with
// a given seed for tests and reproducible runs.
class RandomSource {
 public:
  static constexpr int kMax = 32767;
  virtual ~RandomSource() = default;
  virtual void Seed(std::uint32_t seed) = 0;
  virtual int Next() = 0;
};

class LcgRandomSource : public RandomSource {
 public:
  LcgRandomSource();  // seeded from the clock in seconds
  explicit LcgRandomSource(std::uint32_t seed) : state_(seed) {}
  void Seed(std::uint32_t seed) override { state_ = seed; }
  int Next() override {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7fffu);
  }

 private:
  std::uint32_t state_ = 1;
};

}  // namespace karven
