#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace karven {

// Appends little-endian fields to a byte buffer, whatever the byte order of the
// machine: 16-bit WORDs, 32-bit signed LONGs, IEEE 754 binary64 DOUBLEs and raw
// byte runs, one after another without gaps or alignment.
class ByteWriter {
 public:
  explicit ByteWriter(std::vector<unsigned char>& out) : out_(out) {}

  void PutWord(std::uint16_t value) { PutUnsigned(value, 2); }
  void PutLong(std::int32_t value) { PutUnsigned(static_cast<std::uint32_t>(value), 4); }
  void PutDouble(double value) { PutUnsigned(std::bit_cast<std::uint64_t>(value), 8); }
  void PutBytes(const void* data, std::size_t count) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    out_.insert(out_.end(), bytes, bytes + count);
  }

 private:
  void PutUnsigned(std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) out_.push_back(static_cast<unsigned char>(value >> (8 * i)));
  }

  std::vector<unsigned char>& out_;
};

}  // namespace karven
