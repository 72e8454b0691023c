// A stand-in for the sound service that records each request, and what WavStream held at the
// time, so tests can check the order of stop, release and play.
#pragma once

#include <cstdint>
#include <vector>

#include "memory_stream.h"
#include "sound_service.h"

namespace vaskel::testing {

struct SoundRequest {
  enum class Kind { Stop, Play } kind;
  const std::uint8_t* image;      // Play only
  sound::Repeat repeat;           // Play only
  const MemoryStream* heldImage;  // WavStream when the request came
};

std::vector<SoundRequest>& SoundRequests();

}  // namespace vaskel::testing
