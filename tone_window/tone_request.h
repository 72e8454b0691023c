// The play button's request: three typed numbers, bounded, to the tone library.
#pragma once

#include <string_view>

#include "sysutils.h"

// Reads frequency (Hz), decay time (s) and volume (%) in that order, each stored as a double
// before the next is read; unreadable text falls back to 440 Hz, 5 s and 50 %. The volume is
// held at 100 % at most and the decay time between 0.1 and 10 s; the frequency is not bounded.
// Throws sysutils::EOverflow, before any tone is requested, for a number beyond a double.
void PlayToneRequest(std::string_view frequencyText, std::string_view decayText, std::string_view volumeText,
                     const sysutils::TFormatSettings& settings);
