#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "fpu_mode.h"
#include "recording_tone_library.h"
#include "tone_request.h"

namespace {

struct Play {
  double frequency;
  double duration;
  double amplitude;
  bool operator==(const Play&) const = default;
};

void PrintTo(const Play& p, std::ostream* out) { *out << '(' << p.frequency << ", " << p.duration << ", " << p.amplitude << ')'; }

std::vector<Play> RecordedPlays()
{
  std::vector<Play> plays;
  for (std::int32_t i = 0; i < RecordedPlayCount(); ++i) {
    Play play{};
    RecordedPlay(i, &play.frequency, &play.duration, &play.amplitude);
    plays.push_back(play);
  }
  return plays;
}

struct RequestCase {
  const char* frequency;
  const char* decay;
  const char* volume;
  std::optional<Play> played;  // none: the overflow error and no request
};

void PrintTo(const RequestCase& c, std::ostream* out)
{
  *out << '"' << c.frequency << "\", \"" << c.decay << "\", \"" << c.volume << '"';
}

class PlayToneRequestTest : public testing::TestWithParam<RequestCase> {
protected:
  void SetUp() override { ClearRecordedPlays(); }
};

TEST_P(PlayToneRequestTest, AsksTheLibraryForTheBoundedTone)
{
  const RequestCase& c = GetParam();
  const sysutils::TFormatSettings settings;
  if (c.played) {
    PlayToneRequest(c.frequency, c.decay, c.volume, settings);
    EXPECT_EQ(RecordedPlays(), std::vector<Play>{*c.played});
  } else {
    const std::uint16_t mode = vaskel::X87ControlWord();
    EXPECT_THROW(PlayToneRequest(c.frequency, c.decay, c.volume, settings), sysutils::EOverflow);
    EXPECT_TRUE(RecordedPlays().empty());
    EXPECT_EQ(vaskel::X87ControlWord(), mode);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, PlayToneRequestTest,
    testing::Values(
        // The boxes as they start.
        RequestCase{"440", "3", "100", Play{440, 3, 1}},
        // Unreadable text: 440 Hz, 5 s, 50 %, not the texts the boxes start with.
        RequestCase{"", "", "", Play{440, 5, 0.5}}, RequestCase{"880Hz", "abc", "x", Play{440, 5, 0.5}},
        // Volume held at 100 %, decay time between 0.1 and 10 s; the frequency and the lower
        // volume are not bounded.
        RequestCase{"  880  ", "60", "150", Play{880, 10, 1}}, RequestCase{"1e3", "0", "-50", Play{1000, 0.1, -0.5}},
        RequestCase{"-20", "-2", "-150", Play{-20, 0.1, -1.5}}, RequestCase{".", "10", "33", Play{0, 10, 0.33}},
        RequestCase{"1e-310", "1e", "0.5", Play{1e-310, 1, 0.005}}, RequestCase{"1e-400", "0.1", "1e-400", Play{0, 0.1, 0}},
        RequestCase{"1e4999", "1e5000", "1e4999", Play{440, 5, 0.5}},
        // A number beyond a double in any box stops the request before the library is asked.
        RequestCase{"1e309", "3", "100", std::nullopt}, RequestCase{"440", "1e500", "100", std::nullopt},
        RequestCase{"440", "3", "-2e308", std::nullopt}, RequestCase{"1e309", "", "", std::nullopt}));

TEST(PlayToneRequest, UsesTheLocaleSeparator)
{
  ClearRecordedPlays();
  PlayToneRequest("440,5", "2,5", "1.5", sysutils::FormatSettingsForDecimalSymbol(","));
  EXPECT_EQ(RecordedPlays(), (std::vector<Play>{Play{440.5, 2.5, 0.5}}));
}

}  // namespace
