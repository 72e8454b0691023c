// A stand-in for the tone library that records the play requests it receives instead of
// playing them.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#  if defined(RECORDING_TONE_LIBRARY_BUILDING)
#    define RECORDING_API __declspec(dllexport)
#  else
#    define RECORDING_API __declspec(dllimport)
#  endif
#else
#  define RECORDING_API __attribute__((visibility("default")))
#endif

extern "C" {
RECORDING_API std::int32_t RecordedPlayCount();
// The arguments of request `index`, oldest first.
RECORDING_API void RecordedPlay(std::int32_t index, double* frequency, double* duration, double* amplitude);
RECORDING_API void ClearRecordedPlays();
}
