/* Saves a tone as a WAV file through the vaskel_wav library: the smallest complete C caller.
 * Usage: save_tone FILE FREQUENCY DURATION AMPLITUDE [steady|decaying]   (default: decaying) */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vaskel_wav.h"

int main(int argc, char** argv)
{
  if (argc < 5 || argc > 6) {
    fprintf(stderr, "usage: %s FILE FREQUENCY DURATION AMPLITUDE [steady|decaying]\n", argv[0]);
    return 2;
  }
  const double frequency = strtod(argv[2], NULL);
  const double duration = strtod(argv[3], NULL);
  const double amplitude = strtod(argv[4], NULL);
  const int steady = argc == 6 && strcmp(argv[5], "steady") == 0;

  errno = 0;
  const int32_t saved = steady ? SaveSinWav(argv[1], frequency, duration, amplitude)
                               : SaveAttSinWav(argv[1], frequency, duration, amplitude);
  if (saved == 0) {
    /* On Windows the reason is in GetLastError(); errno is what Linux sets. */
    fprintf(stderr, "could not save %s (error %d)\n", argv[1], errno);
    return 1;
  }
  return 0;
}
