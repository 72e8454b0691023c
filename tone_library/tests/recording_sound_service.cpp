#include "recording_sound_service.h"

#include "Main.h"

namespace vaskel::testing {

std::vector<SoundRequest>& SoundRequests()
{
  static std::vector<SoundRequest> requests;
  return requests;
}

}  // namespace vaskel::testing

namespace vaskel::sound {

std::int32_t Stop() noexcept
{
  testing::SoundRequests().push_back({testing::SoundRequest::Kind::Stop, nullptr, Repeat::Once, WavStream.get()});
  return 1;
}

std::int32_t Play(const std::uint8_t* image, Repeat repeat) noexcept
{
  testing::SoundRequests().push_back({testing::SoundRequest::Kind::Play, image, repeat, WavStream.get()});
  return 7;  // distinct from 1, to show the play result is passed on as it is
}

}  // namespace vaskel::sound
