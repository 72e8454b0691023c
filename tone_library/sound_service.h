// The two requests the library makes of the system's sound service. The service reads an image
// in place for as long as it plays it, so an image must outlive its sound: the library issues
// Stop() before it releases one, and Stop() returns only when the image is no longer read.
#pragma once

#include <cstdint>

namespace vaskel::sound {

enum class Repeat { Once, Looped };

// Ends any sound this process started through the service, looped or not. Non-zero on success.
std::int32_t Stop() noexcept;

// Starts playing the complete WAV image at `image` and returns at once. Non-zero if it started.
std::int32_t Play(const std::uint8_t* image, Repeat repeat) noexcept;

}  // namespace vaskel::sound
