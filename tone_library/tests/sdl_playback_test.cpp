// Playing through the real SDL2 sound service. Run with SDL's "disk" audio driver, which writes
// everything the device plays to SDL_DISKAUDIOFILE at the real rate, so the test can compare the
// played PCM with the image sample for sample. Run with an unknown driver, the service has no
// device at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "vaskel_wav.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Pcm = std::vector<std::int16_t>;

Pcm ReadPcm(const fs::path& path, std::size_t skipBytes)
{
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  Pcm pcm;
  for (std::size_t i = skipBytes; i + 1 < bytes.size(); i += 2)
    pcm.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                            static_cast<unsigned char>(bytes[i + 1]) << 8));
  return pcm;
}

// The samples of the image the library builds for the same tone, from a saved copy.
Pcm ImageSamples(bool steady, double frequency, double duration, double amplitude)
{
  const fs::path path = fs::temp_directory_path() / "vaskel-playback-image.wav";
  const std::int32_t saved = steady ? SaveSinWav(path.string().c_str(), frequency, duration, amplitude)
                                    : SaveAttSinWav(path.string().c_str(), frequency, duration, amplitude);
  EXPECT_EQ(saved, -1);
  Pcm pcm = ReadPcm(path, 44);
  fs::remove(path);
  return pcm;
}

fs::path DiskFile()
{
  const char* file = std::getenv("SDL_DISKAUDIOFILE");
  return file != nullptr ? fs::path(file) : fs::path("sdlaudio.raw");
}

std::size_t BytesPlayedSoFar() { return fs::exists(DiskFile()) ? fs::file_size(DiskFile()) : 0; }

// Where the played stream (silence until then) first matches the image's opening samples.
std::size_t StartOf(const Pcm& played, const Pcm& image)
{
  const auto at = std::search(played.begin(), played.end(), image.begin(), image.begin() + 64);
  return static_cast<std::size_t>(at - played.begin());
}

bool AllSilent(Pcm::const_iterator from, Pcm::const_iterator to)
{
  return std::all_of(from, to, [](std::int16_t s) { return s == 0; });
}

class DiskPlayback : public ::testing::Test {
protected:
  // The device is opened once, at the first play request, and the disk driver starts its file
  // then: open it here, with a tone of no samples, so each test measures from a known point.
  static void SetUpTestSuite()
  {
    fs::remove(DiskFile());
    ASSERT_NE(PlaySinWav(0.5, 1, 1), 0);
  }
};

TEST_F(DiskPlayback, ALoopedToneRepeatsTheImageWithoutAGapUntilStopped)
{
  // 400 Hz for 10 ms: an image of 441 samples holding exactly 4 cycles.
  const Pcm image = ImageSamples(true, 400, 0.01, 0.5);
  ASSERT_EQ(image.size(), 441u);
  const std::size_t before = BytesPlayedSoFar();
  ASSERT_NE(PlaySinWav(400, 0.01, 0.5), 0);
  std::this_thread::sleep_for(400ms);
  EXPECT_NE(PlaySinWav(0, 0, 0), 0);  // frequency 0: stop
  std::this_thread::sleep_for(200ms);

  const Pcm played = ReadPcm(DiskFile(), before);
  const std::size_t start = StartOf(played, image);
  ASSERT_LT(start, played.size()) << "the tone never sounded";
  ASSERT_TRUE(AllSilent(played.begin(), played.begin() + static_cast<std::ptrdiff_t>(start)));
  std::size_t repeats = 0;
  std::size_t at = start;
  while (at + image.size() <= played.size() && std::equal(image.begin(), image.end(), played.begin() + static_cast<std::ptrdiff_t>(at))) {
    ++repeats;
    at += image.size();
  }
  EXPECT_GE(repeats, 20u);
  // After the stop: at most a part of one more repeat, then silence to the end.
  const auto rest = played.begin() + static_cast<std::ptrdiff_t>(at);
  const auto cut = std::mismatch(rest, played.end(), image.begin(), image.end()).first;
  EXPECT_TRUE(AllSilent(cut, played.end()));
  const std::size_t tail = std::min<std::size_t>(played.size(), 44100 / 10);
  EXPECT_TRUE(AllSilent(played.end() - static_cast<std::ptrdiff_t>(tail), played.end()));
}

TEST_F(DiskPlayback, ADecayingToneIsPlayedOnceAndCutsOffALoopedOne)
{
  ASSERT_NE(PlaySinWav(440, 1, 0.5), 0);
  std::this_thread::sleep_for(100ms);
  const Pcm image = ImageSamples(false, 1000, 0.1, 1);
  ASSERT_EQ(image.size(), 4410u);
  const std::size_t before = BytesPlayedSoFar();
  ASSERT_NE(PlayAttSinWav(1000, 0.1, 1), 0);
  std::this_thread::sleep_for(400ms);

  const Pcm played = ReadPcm(DiskFile(), before);
  const std::size_t start = StartOf(played, image);
  ASSERT_LT(start + image.size(), played.size());
  EXPECT_TRUE(std::equal(image.begin(), image.end(), played.begin() + static_cast<std::ptrdiff_t>(start)));
  EXPECT_TRUE(AllSilent(played.begin() + static_cast<std::ptrdiff_t>(start + image.size()), played.end()));
}

TEST(NoDevice, PlayReturnsZeroAtOnceAndStopStillSucceeds)
{
  const auto began = std::chrono::steady_clock::now();
  EXPECT_EQ(PlayAttSinWav(440, 1, 1), 0);
  EXPECT_EQ(PlaySinWav(440, 1, 1), 0);
  EXPECT_NE(PlaySinWav(0, 0, 0), 0);
  // "At once" here means no waiting for a device: well under the length of the tone.
  EXPECT_LT(std::chrono::steady_clock::now() - began, 900ms);
}

}  // namespace
