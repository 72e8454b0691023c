// Any doubles and any file name through the four exported operations: no crash, no hang, no
// exception across the C boundary, and every image (in memory and on disk) declares exactly the
// sizes it holds. Linked against the library's own objects so the image can be inspected; sound
// goes to SDL's dummy driver.
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "Main.h"
#include "library_error.h"
#include "vaskel_wav.h"

namespace {

namespace fs = std::filesystem;

// Tones longer than this are skipped, not built: a fuzzer cannot afford gigabyte images, and
// their sizes follow the same code as short ones.
constexpr std::int64_t LargestFuzzedCount = 1 << 20;

fs::path& Folder()
{
  static fs::path folder = [] {
    fs::path made = fs::temp_directory_path() / ("vaskel-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(made);
    return made;
  }();
  return folder;
}

std::uint32_t Word(const std::uint8_t* p)
{
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

void CheckDeclaredSizes(const std::uint8_t* image, std::size_t size)
{
  if (size < 44 || Word(image + 4) != size - 8 || Word(image + 40) != size - 44) std::abort();
}

// The file names a caller might pass, all inside our own scratch folder (bytes of the input
// become a name there; no separator can lead out of it).
std::string FileName(FuzzedDataProvider& data, bool& isNull)
{
  isNull = false;
  switch (data.ConsumeIntegralInRange(0, 5)) {
    case 0: isNull = true; return {};
    case 1: return {};
    case 2: return Folder().string();
    case 3: return (Folder() / "missing" / "tone.wav").string();
    case 4: return (Folder() / "tone.wav").string();
    default: {
      std::string name = data.ConsumeRandomLengthString(400);
      for (char& c : name)
        if (c == '/' || c == '\0') c = '_';
      if (name.empty() || name == "." || name == "..") name = "x";
      return (Folder() / name).string();
    }
  }
}

bool WouldBeHuge(bool steady, double frequency, double duration)
{
  try {
    const double length = steady ? vaskel::WholeCycleTime(frequency, duration) : duration;
    return vaskel::SampleCount(length) > LargestFuzzedCount;
  } catch (const vaskel::LibraryError&) {
    return false;  // refused before any sample is made: cheap, and worth calling
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
  FuzzedDataProvider data(bytes, size);
  const int operation = data.ConsumeIntegralInRange(0, 3);
  const double frequency = std::bit_cast<double>(data.ConsumeIntegral<std::uint64_t>());
  const double duration = std::bit_cast<double>(data.ConsumeIntegral<std::uint64_t>());
  const double amplitude = std::bit_cast<double>(data.ConsumeIntegral<std::uint64_t>());
  bool isNull = false;
  const std::string name = FileName(data, isNull);
  const bool steady = operation == 0 || operation == 2;
  if (WouldBeHuge(steady, frequency, duration)) return -1;

  const char* file = isNull ? nullptr : name.c_str();
  std::error_code ignored;
  fs::remove(name, ignored);
  std::int32_t result = 0;
  switch (operation) {
    case 0: result = PlaySinWav(frequency, duration, amplitude); break;
    case 1: result = PlayAttSinWav(frequency, duration, amplitude); break;
    case 2: result = SaveSinWav(file, frequency, duration, amplitude); break;
    default: result = SaveAttSinWav(file, frequency, duration, amplitude); break;
  }

  if (vaskel::WavStream) CheckDeclaredSizes(vaskel::WavStream->Memory(), vaskel::WavStream->Size());
  const bool stop = frequency == 0 || frequency != frequency;
  if (operation >= 2 && result == -1 && !stop) {
    std::ifstream in(name, std::ios::binary);
    const std::vector<std::uint8_t> saved{std::istreambuf_iterator<char>(in), {}};
    if (!vaskel::WavStream || saved.size() != vaskel::WavStream->Size()) std::abort();
    CheckDeclaredSizes(saved.data(), saved.size());
    fs::remove(name, ignored);
  }
  if (operation >= 2 && result != -1 && result != 0 && !stop) std::abort();  // saves say -1 or 0
  return 0;
}
