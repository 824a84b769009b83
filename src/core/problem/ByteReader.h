#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace karven {

// Reads little-endian fields from a byte buffer, the counterpart of ByteWriter.
// Reading past the end yields zeros and clears ok(), so a caller can read a
// whole record and check once at the end.
class ByteReader {
 public:
  ByteReader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

  std::uint16_t GetWord() { return static_cast<std::uint16_t>(GetUnsigned(2)); }
  std::int32_t GetLong() {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(GetUnsigned(4)));
  }
  double GetDouble() { return std::bit_cast<double>(GetUnsigned(8)); }
  void GetBytes(void* out, std::size_t count) {
    if (!Take(count)) {
      std::memset(out, 0, count);
      return;
    }
    std::memcpy(out, data_ + position_ - count, count);
  }

  std::size_t Position() const { return position_; }
  bool ok() const { return ok_; }

 private:
  bool Take(std::size_t count) {
    if (!ok_ || size_ - position_ < count) {
      ok_ = false;
      return false;
    }
    position_ += count;
    return true;
  }
  std::uint64_t GetUnsigned(int size) {
    if (!Take(static_cast<std::size_t>(size))) return 0;
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i) {
      value |= static_cast<std::uint64_t>(data_[position_ - size + i]) << (8 * i);
    }
    return value;
  }

  const unsigned char* data_;
  std::size_t size_;
  std::size_t position_ = 0;
  bool ok_ = true;
};

}  // namespace karven
