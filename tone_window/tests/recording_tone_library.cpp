/*
 * Records the three arguments of each PlayAttSinWav call in one static vector instead of playing a
 * tone, and always returns 1. Tests read the calls back by index, oldest first, and clear them
 * between cases.
 */
#include "recording_tone_library.h"

#include <vector>

#include "vaskel_wav.h"

namespace {

struct Play {
  double frequency;
  double duration;
  double amplitude;
};

std::vector<Play>& Plays()
{
  static std::vector<Play> plays;
  return plays;
}

}  // namespace

extern "C" std::int32_t PlayAttSinWav(double Frequency, double Duration, double Amplitude)
{
  Plays().push_back({Frequency, Duration, Amplitude});
  return 1;
}

extern "C" std::int32_t RecordedPlayCount() { return static_cast<std::int32_t>(Plays().size()); }

extern "C" void RecordedPlay(std::int32_t index, double* frequency, double* duration, double* amplitude)
{
  // at() throws std::out_of_range for an index outside the recorded count; a negative index wraps
  // to a huge size_t.
  const Play& play = Plays().at(static_cast<std::size_t>(index));
  *frequency = play.frequency;
  *duration = play.duration;
  *amplitude = play.amplitude;
}

extern "C" void ClearRecordedPlays() { Plays().clear(); }
