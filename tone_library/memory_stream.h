// A growable in-memory byte stream: the tone image under construction and, once built, the
// bytes the sound service plays and the save functions write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vaskel {

class MemoryStream {
public:
  // Capacity for the whole image up front: one allocation, and an out-of-memory failure comes
  // before any work is done.
  void Reserve(std::size_t size) { bytes_.reserve(size); }

  void WriteUInt32(std::uint32_t value)
  {
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
  }

  void WriteInt16(std::int16_t value)
  {
    const auto bits = static_cast<std::uint16_t>(value);
    bytes_.push_back(static_cast<std::uint8_t>(bits));
    bytes_.push_back(static_cast<std::uint8_t>(bits >> 8));
  }

  // A block of samples at once, little-endian: one size check instead of two per sample.
  void WriteInt16s(std::span<const std::int16_t> values)
  {
    const std::size_t at = bytes_.size();
    bytes_.resize(at + 2 * values.size());
    std::uint8_t* out = bytes_.data() + at;
    for (const std::int16_t value : values) {
      const auto bits = static_cast<std::uint16_t>(value);
      *out++ = static_cast<std::uint8_t>(bits);
      *out++ = static_cast<std::uint8_t>(bits >> 8);
    }
  }

  const std::uint8_t* Memory() const noexcept { return bytes_.data(); }
  std::size_t Size() const noexcept { return bytes_.size(); }

private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace vaskel
