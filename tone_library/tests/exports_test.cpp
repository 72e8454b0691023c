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

// Gives each test its own empty temporary folder, named after the test, so files from other tests
// or earlier runs never affect a result.
class Exports : public ::testing::Test {
protected:
  void SetUp() override
  {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::temp_directory_path() / (std::string("vaskel-exports-") + info->name());
    // Removed first, in case an aborted earlier run left the folder behind.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string PathOf(const char* name) const { return (folder_ / name).string(); }

  // The whole file as bytes; empty when the file cannot be opened.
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
  // The saves return -1 on success. Images are a 44-byte header plus two bytes per sample: 1 s is
  // 44 + 2 * 44100 = 88244 bytes, 3 s is 44 + 2 * 132300 = 264644.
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
  // A longer file than the image, so a save that did not truncate would leave 300000 bytes.
  std::ofstream(path, std::ios::binary) << std::string(300000, 'x');
  ASSERT_EQ(SaveAttSinWav(path.c_str(), 440, 0.5, 1), -1);
  const std::vector<unsigned char> bytes = Read(path);
  ASSERT_EQ(bytes.size(), 44u + 2 * 22050);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
}

TEST_F(Exports, FrequencyZeroOrNaNStopsAndWritesNothing)
{
  const std::string path = PathOf("never.wav");
  // A zero or NaN frequency means stop: a non-zero result and no file at all.
  EXPECT_NE(SaveSinWav(path.c_str(), 0, 1, 1), 0);
  EXPECT_NE(SaveAttSinWav(path.c_str(), -0.0, 1, 1), 0);
  EXPECT_NE(SaveAttSinWav(path.c_str(), std::numeric_limits<double>::quiet_NaN(), 1, 1), 0);
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(Exports, SaveFailuresReturnZeroWithTheSystemsReason)
{
  const std::string missingFolder = PathOf("missing/tone.wav");
  ClearThreadError();
  // The file is opened only after the image is built, so the system's own error code reaches the
  // caller unchanged.
  EXPECT_EQ(SaveSinWav(missingFolder.c_str(), 440, 1, 1), 0);
  EXPECT_EQ(ThreadError(), vaskel::testing::MissingFolderError());
  EXPECT_FALSE(fs::exists(missingFolder));

  ClearThreadError();
  // Naming an existing folder fails and leaves the folder in place.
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
  // Negative, huge, infinite and NaN durations, and frequencies too large for the steady tone.
  // Each is refused before any file is created.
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
  // The play function checks its range the same way before anything sounds.
  EXPECT_EQ(PlayAttSinWav(440, -2, 1), 0);
  EXPECT_EQ(ThreadError(), vaskel::testing::OutOfRangeError());
}

}  // namespace

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();
// The smallest positive subnormal double.
constexpr double Tiny = std::numeric_limits<double>::denorm_min();

// Image: result -1 and a file. Nothing: a non-zero result other than -1 and no file. Refused:
// result 0, the out-of-range error code and no file.
enum class Saved { Image, Nothing, Refused };

// Every unusual value in each parameter, through both save functions: the described result or a
// refusal with an error code, and a file exactly as long as the image it holds.
TEST_F(Exports, UnusualNumbersInEveryParameter)
{
  const struct {
    double frequency, duration, amplitude;
    Saved decaying, steady;
    // 441 is 0.01 s at 44100 samples per second; a steady tone's count depends on whole cycles, so
    // only its header is checked against the file.
    std::uint32_t samples;  // of the decaying tone; the steady one's is checked from its header
  } cases[] = {
      // Frequency: 0 and NaN stop; infinite and huge give silent decaying tones but no whole cycles.
      {NaN, 0.01, 1, Saved::Nothing, Saved::Nothing, 0},
      {0.0, 0.01, 1, Saved::Nothing, Saved::Nothing, 0},
      {-0.0, 0.01, 1, Saved::Nothing, Saved::Nothing, 0},
      {Inf, 0.01, 1, Saved::Image, Saved::Refused, 441},
      {-Inf, 0.01, 1, Saved::Image, Saved::Refused, 441},
      {Tiny, 0.01, 1, Saved::Image, Saved::Image, 441},
      {1e300, 0.01, 1, Saved::Image, Saved::Refused, 441},
      {-1e300, 0.01, 1, Saved::Image, Saved::Refused, 441},
      // Duration: no valid sample count is refused; zero and tiny give the header alone.
      {440, NaN, 1, Saved::Refused, Saved::Refused, 0},
      {440, Inf, 1, Saved::Refused, Saved::Refused, 0},
      {440, -Inf, 1, Saved::Refused, Saved::Refused, 0},
      {440, 0.0, 1, Saved::Image, Saved::Image, 0},
      {440, -0.0, 1, Saved::Image, Saved::Image, 0},
      {440, Tiny, 1, Saved::Image, Saved::Image, 0},
      {440, 1e300, 1, Saved::Refused, Saved::Refused, 0},
      {440, -1e300, 1, Saved::Refused, Saved::Refused, 0},
      {440, -1, 1, Saved::Refused, Saved::Refused, 0},
      {440, 1073741803.0 / 44100, 1, Saved::Refused, Saved::Refused, 0},  // one past the largest count
      // Amplitude: any value makes an image; the samples are checked below.
      {440, 0.01, NaN, Saved::Image, Saved::Image, 441},
      {440, 0.01, Inf, Saved::Image, Saved::Image, 441},
      {440, 0.01, -Inf, Saved::Image, Saved::Image, 441},
      {440, 0.01, 0.0, Saved::Image, Saved::Image, 441},
      {440, 0.01, -0.0, Saved::Image, Saved::Image, 441},
      {440, 0.01, Tiny, Saved::Image, Saved::Image, 441},
      {440, 0.01, 1e300, Saved::Image, Saved::Image, 441},
      {440, 0.01, -1e300, Saved::Image, Saved::Image, 441},
  };
  const std::string path = PathOf("unusual.wav");
  for (const auto& c : cases) {
    for (const bool decaying : {true, false}) {
      SCOPED_TRACE(::testing::Message() << (decaying ? "decaying " : "steady ") << c.frequency << " Hz, "
                                        << c.duration << " s, amplitude " << c.amplitude);
      // Removed before every call, so the existence checks reflect this call alone.
      fs::remove(path);
      ClearThreadError();
      const std::int32_t result = decaying ? SaveAttSinWav(path.c_str(), c.frequency, c.duration, c.amplitude)
                                           : SaveSinWav(path.c_str(), c.frequency, c.duration, c.amplitude);
      switch (decaying ? c.decaying : c.steady) {
        case Saved::Nothing:
          EXPECT_NE(result, 0);
          EXPECT_NE(result, -1);
          EXPECT_FALSE(fs::exists(path));
          break;
        case Saved::Refused:
          EXPECT_EQ(result, 0);
          EXPECT_EQ(ThreadError(), vaskel::testing::OutOfRangeError());
          EXPECT_FALSE(fs::exists(path));
          break;
        case Saved::Image: {
          ASSERT_EQ(result, -1);
          const std::vector<unsigned char> bytes = Read(path);
          ASSERT_GE(bytes.size(), 44u);
          // Little-endian 32-bit field at a byte offset, as the header stores it.
          const auto word = [&](std::size_t at) {
            return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
                   std::uint32_t{bytes[at + 3]} << 24;
          };
          // The RIFF size excludes its own 8-byte preamble, and the data size at offset 40
          // excludes the 44-byte header. Both must match the file's real length.
          EXPECT_EQ(word(4), bytes.size() - 8);
          EXPECT_EQ(word(40), bytes.size() - 44);
          if (decaying) {
            EXPECT_EQ(word(40), 2 * c.samples);
          }
          break;
        }
      }
    }
  }
}

TEST_F(Exports, UnusualAmplitudesGiveSilenceOrClipping)
{
  const std::string path = PathOf("amplitude.wav");
  // Decodes the samples after the 44-byte header as little-endian 16-bit values.
  const auto samples = [&](double amplitude) {
    EXPECT_EQ(SaveAttSinWav(path.c_str(), 440, 0.01, amplitude), -1);
    const std::vector<unsigned char> bytes = Read(path);
    std::vector<std::int16_t> out;
    for (std::size_t i = 44; i + 1 < bytes.size(); i += 2)
      out.push_back(static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8));
    return out;
  };
  // NaN, zero and subnormal amplitudes must give all-zero samples.
  for (double silent : {NaN, 0.0, -0.0, Tiny})
    for (std::int16_t s : samples(silent)) ASSERT_EQ(s, 0) << silent;
  for (double loud : {Inf, 1e300, -Inf, -1e300}) {
    // Infinite or huge amplitudes saturate: positive ones at 32767, negative ones at -32768, and a
    // sample whose sine is exactly zero stays 0.
    const std::vector<std::int16_t> clipped = samples(loud);
    EXPECT_EQ(clipped[0], 0);  // every tone starts at phase 0
    for (std::size_t n = 1; n < clipped.size(); ++n)
      ASSERT_TRUE(clipped[n] == 32767 || clipped[n] == -32768 || clipped[n] == 0) << loud << " sample " << n;
    // The sine is positive one sample into a 440 Hz tone, so the sign of the clipped value follows
    // the amplitude.
    EXPECT_EQ(clipped[1], loud > 0 ? 32767 : -32768);
  }
}

// File names a caller may pass: each gets an image or a clear error code, never a crash, and no
// file but the named one changes.
TEST_F(Exports, UnusualFileNames)
{
  ClearThreadError();
  EXPECT_EQ(SaveAttSinWav(nullptr, 440, 0.01, 1), 0);
  const unsigned long nullError = ThreadError();
  EXPECT_NE(nullError, 0u);
  ClearThreadError();
  EXPECT_EQ(SaveAttSinWav("", 440, 0.01, 1), 0);
  // Both must fail with the same code, since a null name is handled as "".
  EXPECT_EQ(ThreadError(), nullError);  // a null name counts as the empty name

  // A single 5000-character name, longer than the usual file-system limits for a name.
  const std::string longName = PathOf(std::string(5000, 'n').c_str());
  ClearThreadError();
  EXPECT_EQ(SaveAttSinWav(longName.c_str(), 440, 0.01, 1), 0);
  EXPECT_NE(ThreadError(), 0u);

  // A relative name is relative to the current folder.
  const fs::path previous = fs::current_path();
  fs::current_path(folder_);
  EXPECT_EQ(SaveSinWav("relative.wav", 440, 0.01, 1), -1);
  // Restored at once, so later tests and TearDown see the usual current folder.
  fs::current_path(previous);
  EXPECT_EQ(fs::file_size(folder_ / "relative.wav"), 44u + 2 * 441);

  // A read-only file: refused and left as it was, unless this user may write it anyway.
  const std::string readOnly = PathOf("read-only.wav");
  std::ofstream(readOnly, std::ios::binary) << "old";
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  ClearThreadError();
  const std::int32_t result = SaveAttSinWav(readOnly.c_str(), 440, 0.01, 1);
  // A user allowed to write read-only files gets a normal image instead of an error. Either way,
  // the file holds old or new content in full.
  if (result == 0) {
    EXPECT_NE(ThreadError(), 0u);
    EXPECT_EQ(Read(readOnly).size(), 3u);
  } else {
    EXPECT_EQ(result, -1);
    EXPECT_EQ(Read(readOnly).size(), 44u + 2 * 441);
  }
  // Write permission is given back so that TearDown can remove the file.
  fs::permissions(readOnly, fs::perms::owner_all);

  // Only relative.wav and read-only.wav may exist: the failed names created nothing.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2);
}

TEST_F(Exports, AWriteThatFailsReportsTheDevicesError)
{
  const std::string device = vaskel::testing::FullDevicePath();
  // The helper gives an empty path where the platform has no such device.
  if (device.empty()) GTEST_SKIP() << "no always-full device on this platform";
  ClearThreadError();
  // The device accepts the open but refuses the data, so the failure comes from writing or closing
  // and carries the device's own error.
  EXPECT_EQ(SaveAttSinWav(device.c_str(), 440, 0.1, 1), 0);
  EXPECT_EQ(ThreadError(), vaskel::testing::DeviceFullError());
}

}  // namespace
