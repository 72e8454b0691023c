#include <windows.h>
#include <mmsystem.h>

#include "sound_service.h"

namespace vaskel::sound {

std::int32_t Stop() noexcept
{
  return sndPlaySoundA(nullptr, 0);
}

// No SND_NODEFAULT: where the image cannot be played the system may sound its default sound.
std::int32_t Play(const std::uint8_t* image, Repeat repeat) noexcept
{
  UINT flags = SND_ASYNC | SND_MEMORY;
  if (repeat == Repeat::Looped) flags |= SND_LOOP;
  return sndPlaySoundA(reinterpret_cast<LPCSTR>(image), flags);
}

}  // namespace vaskel::sound
