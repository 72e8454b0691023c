// The sound service on Linux, on SDL2 audio: the same contract as the Windows one. An image is
// played from memory in place, once or looped without a gap, and Stop() returns only when the
// audio thread can no longer read it.
#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "sound_service.h"

namespace vaskel::sound {
namespace {

constexpr int kRate = 44100;
// About 10 ms: a play request starts sounding within one buffer.
constexpr Uint16 kBufferFrames = 512;

// The PCM part of a WAV image, if it is one this service plays (16-bit mono PCM at 44.1 kHz).
struct Pcm {
  const Uint8* data = nullptr;
  Uint32 size = 0;
};

Uint32 ReadUInt32(const Uint8* p) { return Uint32{p[0]} | Uint32{p[1]} << 8 | Uint32{p[2]} << 16 | Uint32{p[3]} << 24; }
Uint16 ReadUInt16(const Uint8* p) { return static_cast<Uint16>(p[0] | p[1] << 8); }

bool FormatIsPlayable(const Uint8* fmt, Uint32 size)
{
  return size >= 16 && ReadUInt16(fmt) == 1 && ReadUInt16(fmt + 2) == 1 && ReadUInt32(fmt + 4) == kRate &&
         ReadUInt16(fmt + 14) == 16;
}

// Walks the chunks within the size the RIFF header declares; nothing beyond it is read.
bool FindPcm(const Uint8* image, Pcm& pcm)
{
  if (std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 8, "WAVE", 4) != 0) return false;
  const Uint64 end = Uint64{ReadUInt32(image + 4)} + 8;
  bool formatOk = false;
  for (Uint64 at = 12; at + 8 <= end;) {
    const Uint8* chunk = image + at;
    const Uint32 size = ReadUInt32(chunk + 4);
    if (at + 8 + size > end) return false;
    if (std::memcmp(chunk, "fmt ", 4) == 0) formatOk = FormatIsPlayable(chunk + 8, size);
    if (std::memcmp(chunk, "data", 4) == 0) {
      pcm = {chunk + 8, size & ~Uint32{1}};
      return formatOk;
    }
    at += 8 + size + (size & 1);
  }
  return false;
}

class SdlOutput {
public:
  static SdlOutput& Instance()
  {
    static SdlOutput output;  // opened on first use, closed only when the process ends
    return output;
  }

  SdlOutput(const SdlOutput&) = delete;
  SdlOutput& operator=(const SdlOutput&) = delete;

  ~SdlOutput()
  {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  // A device that could not be opened is tried again at the next play request, so sound comes
  // back once the sound server is there.
  bool Open()
  {
    if (device_ != 0) return true;
    if (!initialised_) {
      SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
      initialised_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
      if (!initialised_) return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = kRate;
    wanted.format = AUDIO_S16LSB;
    wanted.channels = 1;
    wanted.samples = kBufferFrames;
    wanted.callback = &SdlOutput::Fill;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to the device's own format, and we hand it the image's
    // samples as they are.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) return false;
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  // Under the device's lock the audio thread is outside its callback, so once this returns
  // it no longer reads the previous image.
  void Start(const Pcm& pcm, bool looped)
  {
    SDL_LockAudioDevice(device_);
    voice_ = {pcm.data, pcm.size, 0, looped};
    SDL_UnlockAudioDevice(device_);
  }

  void Silence()
  {
    if (device_ == 0) return;
    SDL_LockAudioDevice(device_);
    voice_ = {};
    SDL_UnlockAudioDevice(device_);
  }

private:
  struct Voice {
    const Uint8* data = nullptr;
    Uint32 size = 0;
    Uint32 position = 0;
    bool looped = false;
  };

  SdlOutput() = default;

  static void SDLCALL Fill(void* userdata, Uint8* stream, int length)
  {
    static_cast<SdlOutput*>(userdata)->Mix(stream, static_cast<Uint32>(length));
  }

  void Mix(Uint8* stream, Uint32 length)
  {
    Voice& v = voice_;
    while (length > 0 && v.data != nullptr && v.size > 0) {
      const Uint32 chunk = std::min(length, v.size - v.position);
      std::memcpy(stream, v.data + v.position, chunk);
      stream += chunk;
      length -= chunk;
      v.position += chunk;
      if (v.position == v.size) {
        if (v.looped)
          v.position = 0;
        else
          v = {};
      }
    }
    std::memset(stream, 0, length);
  }

  bool initialised_ = false;
  SDL_AudioDeviceID device_ = 0;
  Voice voice_;
};

}  // namespace

std::int32_t Stop() noexcept
{
  SdlOutput::Instance().Silence();
  return 1;
}

std::int32_t Play(const std::uint8_t* image, Repeat repeat) noexcept
{
  if (image == nullptr) return Stop();
  Pcm pcm;
  if (!FindPcm(image, pcm)) return 0;
  SdlOutput& output = SdlOutput::Instance();
  if (!output.Open()) return 0;
  output.Start(pcm, repeat == Repeat::Looped);
  return 1;
}

}  // namespace vaskel::sound
