// Many play, stop and save requests in a row from one thread against the real sound service,
// whose audio thread reads each image while the next build releases it: nothing may crash or
// race (run under the sanitizers), every request gets its answer, and memory stays flat.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "process_memory.h"
#include "vaskel_wav.h"

namespace {

namespace fs = std::filesystem;

int RequestCount()
{
  const char* count = std::getenv("VASKEL_STRESS_REQUESTS");
  return count != nullptr ? std::atoi(count) : 1000;
}

class Requests {
public:
  explicit Requests(const fs::path& file) : file_(file.string()) {}

  // One request of a random kind; returns whether it was answered as the library promises.
  bool Next()
  {
    std::uniform_real_distribution<double> frequency(20, 20000), seconds(0.001, 0.05), amplitude(-1, 1);
    switch (random_() % 5) {
      case 0: return PlaySinWav(frequency(random_), seconds(random_), amplitude(random_)) != 0 || noDevice_;
      case 1: return PlayAttSinWav(frequency(random_), seconds(random_), amplitude(random_)) != 0 || noDevice_;
      case 2: return PlaySinWav(0, 0, 0) != 0;
      case 3: return SaveSinWav(file_.c_str(), frequency(random_), seconds(random_), amplitude(random_)) == -1;
      default: return SaveAttSinWav(file_.c_str(), frequency(random_), seconds(random_), amplitude(random_)) == -1;
    }
  }

private:
  std::string file_;
  std::mt19937 random_{20261215};
  bool noDevice_ = std::getenv("VASKEL_STRESS_NO_DEVICE") != nullptr;
};

TEST(Stress, ThousandsOfRequestsWhileTheAudioThreadPlays)
{
  const fs::path file = fs::temp_directory_path() / "vaskel-stress.wav";
  Requests requests(file);
  const int total = RequestCount();
  const int warmUp = total / 10;
  for (int i = 0; i < warmUp; ++i) ASSERT_TRUE(requests.Next()) << "request " << i;
  const std::int64_t settled = vaskel::testing::HeapInUse();
  for (int i = warmUp; i < total; ++i) ASSERT_TRUE(requests.Next()) << "request " << i;
  EXPECT_NE(PlaySinWav(0, 0, 0), 0);
  // One image at a time (a few kilobytes here) plus allocator slack: nothing that grows with the
  // number of requests.
  EXPECT_LT(vaskel::testing::HeapInUse() - settled, 4 << 20);
  fs::remove(file);
}

}  // namespace
