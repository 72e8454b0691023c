// The four exported functions through the real shared library: saves, the stop command, and
// failures reported as 0 with the thread's error code.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "thread_error.h"
#include "vaskel_wav.h"

namespace {

namespace fs = std::filesystem;
using vaskel::testing::ClearThreadError;
using vaskel::testing::ThreadError;

class Exports : public ::testing::Test {
protected:
  void SetUp() override
  {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::temp_directory_path() / (std::string("vaskel-exports-") + info->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string PathOf(const char* name) const { return (folder_ / name).string(); }

  static std::vector<unsigned char> Read(const std::string& path)
  {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path folder_;
};

TEST_F(Exports, SavesReturnAllBitsSetAndWriteWholeImages)
{
  const std::string steady = PathOf("steady.wav");
  const std::string decaying = PathOf("decaying.wav");
  EXPECT_EQ(SaveSinWav(steady.c_str(), 440, 1, 1), -1);
  EXPECT_EQ(SaveAttSinWav(decaying.c_str(), 440, 3, 1), -1);
  EXPECT_EQ(fs::file_size(steady), 88244u);
  EXPECT_EQ(fs::file_size(decaying), 264644u);
  // The steady tone is trimmed to whole cycles: 440.5 Hz for 1 s keeps 44049 samples.
  EXPECT_EQ(SaveSinWav(steady.c_str(), 440.5, 1, 1), -1);
  EXPECT_EQ(fs::file_size(steady), 44u + 2 * 44049);
}

TEST_F(Exports, SavingOverAnExistingFileReplacesIt)
{
  const std::string path = PathOf("tone.wav");
  std::ofstream(path, std::ios::binary) << std::string(300000, 'x');
  ASSERT_EQ(SaveAttSinWav(path.c_str(), 440, 0.5, 1), -1);
  const std::vector<unsigned char> bytes = Read(path);
  ASSERT_EQ(bytes.size(), 44u + 2 * 22050);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
}

TEST_F(Exports, FrequencyZeroOrNaNStopsAndWritesNothing)
{
  const std::string path = PathOf("never.wav");
  EXPECT_NE(SaveSinWav(path.c_str(), 0, 1, 1), 0);
  EXPECT_NE(SaveAttSinWav(path.c_str(), -0.0, 1, 1), 0);
  EXPECT_NE(SaveAttSinWav(path.c_str(), std::numeric_limits<double>::quiet_NaN(), 1, 1), 0);
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(Exports, SaveFailuresReturnZeroWithTheSystemsReason)
{
  const std::string missingFolder = PathOf("missing/tone.wav");
  ClearThreadError();
  EXPECT_EQ(SaveSinWav(missingFolder.c_str(), 440, 1, 1), 0);
  EXPECT_EQ(ThreadError(), vaskel::testing::MissingFolderError());
  EXPECT_FALSE(fs::exists(missingFolder));

  ClearThreadError();
  EXPECT_EQ(SaveAttSinWav(folder_.string().c_str(), 440, 1, 1), 0);
  EXPECT_EQ(ThreadError(), vaskel::testing::IsFolderError());
  EXPECT_TRUE(fs::is_directory(folder_));

  ClearThreadError();
  EXPECT_EQ(SaveAttSinWav(nullptr, 440, 1, 1), 0);
  EXPECT_NE(ThreadError(), 0u);
}

TEST_F(Exports, RequestsOutOfRangeAreRefusedWithAnErrorCode)
{
  const std::string path = PathOf("refused.wav");
  const struct {
    double frequency, duration;
  } refused[] = {{440, -1}, {440, 1e300}, {440, std::numeric_limits<double>::infinity()},
                 {440, std::numeric_limits<double>::quiet_NaN()}, {0x1p63, 1}, {-1e300, 1}};
  for (const auto& r : refused) {
    ClearThreadError();
    EXPECT_EQ(SaveSinWav(path.c_str(), r.frequency, r.duration, 1), 0) << r.frequency << ", " << r.duration;
    EXPECT_EQ(ThreadError(), vaskel::testing::OutOfRangeError());
    EXPECT_FALSE(fs::exists(path));
  }
  ClearThreadError();
  EXPECT_EQ(PlayAttSinWav(440, -2, 1), 0);
  EXPECT_EQ(ThreadError(), vaskel::testing::OutOfRangeError());
}

}  // namespace
