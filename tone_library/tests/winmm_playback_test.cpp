// Playing through winmm under Wine, into the test desktop's PulseAudio null sink. The test's
// driver script records the sink's monitor meanwhile and checks what was heard (see
// winmm_playback_check.py): a 440 Hz tone, then silence after the stop.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "vaskel_wav.h"

namespace {

using namespace std::chrono_literals;

TEST(WinmmPlayback, ALoopedToneSoundsUntilFrequencyZeroStopsIt)
{
  EXPECT_NE(PlayAttSinWav(1000, 0.2, 0.5), 0);
  std::this_thread::sleep_for(50ms);
  EXPECT_NE(PlaySinWav(440, 1, 0.5), 0);  // cuts the decaying tone off and loops
  std::this_thread::sleep_for(2000ms);
  EXPECT_NE(PlaySinWav(0, 0, 0), 0);
  std::this_thread::sleep_for(700ms);
}

}  // namespace

namespace {

// Run with no sound server to reach: requests come back at once (Wine's winmm then plays to
// nowhere and says so with success, which the library passes on as it is) and nothing hangs.
TEST(NoSoundServer, PlayRequestsComeBackAtOnce)
{
  const auto began = std::chrono::steady_clock::now();
  PlayAttSinWav(440, 1, 1);
  PlaySinWav(440, 1, 1);
  EXPECT_NE(PlaySinWav(0, 0, 0), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - began, 5s);
}

}  // namespace
