/*
 * Turns the three box texts into one tone request. Each text is read with its own fallback and
 * stored as a double, in the order frequency, decay, volume. An overflow in any of them therefore
 * throws before PlayAttSinWav is called. Volume and decay are clamped, and the volume percentage
 * is divided by 100.
 */
#include "tone_request.h"

#include "vaskel_wav.h"

namespace {

// These are long double because StrToFloatDef takes its fallback in extended precision.
constexpr long double FallbackFrequency = 440;
constexpr long double FallbackDecayTime = 5;
constexpr long double FallbackVolume = 50;
constexpr double MaxVolume = 100;
constexpr double MinDecayTime = 0.1;
constexpr double MaxDecayTime = 10;

double ReadNumber(std::string_view text, long double fallback, const sysutils::TFormatSettings& settings)
{
  return sysutils::StoreAsDouble(sysutils::StrToFloatDef(text, fallback, settings));
}

}  // namespace

void PlayToneRequest(std::string_view frequencyText, std::string_view decayText, std::string_view volumeText,
                     const sysutils::TFormatSettings& settings)
{
  const double frequency = ReadNumber(frequencyText, FallbackFrequency, settings);
  double decayTime = ReadNumber(decayText, FallbackDecayTime, settings);
  double volume = ReadNumber(volumeText, FallbackVolume, settings);
  // Only an upper volume bound applies: "-150" stays and plays as -1.5.
  if (volume > MaxVolume) volume = MaxVolume;
  if (decayTime > MaxDecayTime) decayTime = MaxDecayTime;
  if (decayTime < MinDecayTime) decayTime = MinDecayTime;
  // The library's result is of no use to the window: no sound device is not an error here.
  PlayAttSinWav(frequency, decayTime, static_cast<double>(static_cast<long double>(volume) / 100.0L));
}
