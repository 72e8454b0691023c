/* vaskel_wav: sine tones as 16-bit mono 44.1 kHz WAV images, played or saved.
 *
 * Every function returns non-zero for success. A frequency of 0 (or NaN) is the stop command:
 * it ends any sound the library started, builds nothing and returns the stop request's result.
 * Play functions return as soon as the sound has started, and return 0 when it could not start.
 * Save functions return -1 (all bits set) on success.
 * On failure (file not created or not written, memory exhausted, a duration or frequency out of
 * range) a function returns 0 and leaves the reason in the thread's error code: errno on Linux,
 * GetLastError() on Windows. The library is meant to be called from one thread at a time. */
#ifndef VASKEL_WAV_H
#define VASKEL_WAV_H

#include <stdint.h>

#if defined(_WIN32)
#  if defined(VASKEL_WAV_BUILDING)
#    define VASKEL_WAV_API __declspec(dllexport)
#  else
#    define VASKEL_WAV_API __declspec(dllimport)
#  endif
#else
#  define VASKEL_WAV_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Plays a steady sine, trimmed towards a whole number of cycles, looped until stopped. */
VASKEL_WAV_API int32_t PlaySinWav(double Frequency, double Duration, double Amplitude);

/* Plays once a sine that decays to one thousandth (-60 dB) of Amplitude over Duration seconds. */
VASKEL_WAV_API int32_t PlayAttSinWav(double Frequency, double Duration, double Amplitude);

/* Save the same tones as WAV files; an existing file is replaced. */
VASKEL_WAV_API int32_t SaveSinWav(const char* FileName, double Frequency, double Duration,
                                  double Amplitude);
VASKEL_WAV_API int32_t SaveAttSinWav(const char* FileName, double Frequency, double Duration,
                                     double Amplitude);

#ifdef __cplusplus
}
#endif

#endif
