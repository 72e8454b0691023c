/*
 * Checks two sysutils steps with table-driven cases. StrToFloatDef reads each text with the given
 * decimal separator, and the result must exactly equal either the expected extended value or the
 * fallback. StoreAsDouble must round an extended value to the nearest double, or throw EOverflow
 * when the value lies beyond a double. The cases run under the floating-point mode that main sets.
 */
#include <cfloat>
#include <cmath>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "sysutils.h"

namespace {

using sysutils::FormatSettingsForDecimalSymbol;
using sysutils::StoreAsDouble;
using sysutils::StrToFloatDef;

// No case expects -7.25, so an unreadable text can never pass as a read one.
constexpr long double Fallback = -7.25L;

// One reader case: the text, the separator handed to FormatSettingsForDecimalSymbol, and the exact
// expected value.
struct ReadCase {
  const char* text;
  const char* separator;
  std::optional<long double> value;  // none: unreadable, the fallback
};

// gtest finds this through argument-dependent lookup and uses it to name a failing case by its
// text and separator.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << '"' << c.text << "\" with '" << c.separator << "'"; }

class StrToFloatDefTest : public testing::TestWithParam<ReadCase> {};

TEST_P(StrToFloatDefTest, ReadsTheNumberOrYieldsTheFallback)
{
  const ReadCase& c = GetParam();
  const long double read = StrToFloatDef(c.text, Fallback, FormatSettingsForDecimalSymbol(c.separator));
  // The comparison is exact, so a literal such as 0.1L must match the reader's result bit for bit.
  EXPECT_EQ(read, c.value.value_or(Fallback));
}

// The table covers surrounding spaces (a tab is rejected), one sign, a lone point or "-." reading
// 0, a trailing "e" or "e-" that is ignored, the exponent limits, and the separator that the
// settings choose.
INSTANTIATE_TEST_SUITE_P(
    Grammar, StrToFloatDefTest,
    testing::Values(
        ReadCase{"440", ".", 440.0L}, ReadCase{"  880  ", ".", 880.0L}, ReadCase{"+1.5", ".", 1.5L},
        ReadCase{"-2", ".", -2.0L}, ReadCase{"5.", ".", 5.0L}, ReadCase{".25", ".", 0.25L},
        ReadCase{".", ".", 0.0L}, ReadCase{"-.", ".", 0.0L}, ReadCase{"0.1", ".", 0.1L},
        ReadCase{"1e3", ".", 1000.0L}, ReadCase{"1E+3 ", ".", 1000.0L}, ReadCase{"2.5e-3", ".", 2.5e-3L},
        ReadCase{"1e", ".", 1.0L}, ReadCase{"1e-", ".", 1.0L},
        // Exponent digits stop at a value of 500: 1e500 reads (and overflows only as a double),
        // a further digit is unreadable, and 1e4999 overflows the extended value itself.
        ReadCase{"1e499", ".", 1e499L}, ReadCase{"1e500", ".", 1e500L}, ReadCase{"1e0500", ".", 1e500L},
        ReadCase{"1e309", ".", 1e309L}, ReadCase{"1e4932", ".", 1e4932L}, ReadCase{"1e5000", ".", std::nullopt},
        ReadCase{"1e4999", ".", std::nullopt}, ReadCase{"1e-5000", ".", std::nullopt},
        ReadCase{"1e-4999", ".", 0.0L}, ReadCase{"1e-400", ".", 1e-400L}, ReadCase{"1e-310", ".", 1e-310L},
        ReadCase{"", ".", std::nullopt}, ReadCase{"   ", ".", std::nullopt}, ReadCase{"+", ".", std::nullopt},
        ReadCase{"e3", ".", std::nullopt}, ReadCase{"\t440", ".", std::nullopt},
        ReadCase{"440\t", ".", std::nullopt}, ReadCase{"- 1", ".", std::nullopt},
        ReadCase{"1 e3", ".", std::nullopt}, ReadCase{"++1", ".", std::nullopt},
        ReadCase{"880Hz", ".", std::nullopt}, ReadCase{"1,000", ".", std::nullopt},
        ReadCase{"1.2.3", ".", std::nullopt}, ReadCase{"0x10", ".", std::nullopt},
        ReadCase{"１２", ".", std::nullopt}, ReadCase{"inf", ".", std::nullopt},
        // The locale's separator replaces the point; a separator longer than one character is
        // not used.
        ReadCase{"1,5", ",", 1.5L}, ReadCase{",5", ",", 0.5L}, ReadCase{"1.5", ",", std::nullopt},
        ReadCase{"1٫5", "٫", 1.5L}, ReadCase{"1.5", "..", 1.5L}, ReadCase{"1..5", "..", std::nullopt}));

struct StoreCase {
  long double value;
  std::optional<double> stored;  // none: the overflow error
};

// Each case either compares the stored double exactly or expects EOverflow.
class StoreAsDoubleTest : public testing::TestWithParam<StoreCase> {};

TEST_P(StoreAsDoubleTest, RoundsToTheNearestDoubleOrFails)
{
  const StoreCase& c = GetParam();
  if (c.stored) {
    EXPECT_EQ(StoreAsDouble(c.value), *c.stored);
  } else {
    EXPECT_THROW(StoreAsDouble(c.value), sysutils::EOverflow);
  }
}

// Overflow is checked for both signs, since -2e308 fails like 1e309. 1e-400 underflows to 0
// without an error.
INSTANTIATE_TEST_SUITE_P(
    Range, StoreAsDoubleTest,
    testing::Values(StoreCase{1e309L, std::nullopt}, StoreCase{-2e308L, std::nullopt},
                    StoreCase{1e500L, std::nullopt}, StoreCase{1e-400L, 0.0}, StoreCase{1e-310L, 1e-310},
                    StoreCase{LDBL_MAX, std::nullopt},
                    // Within half a unit of the largest double: rounds down to it, no error.
                    StoreCase{1.7976931348623158e308L, DBL_MAX}, StoreCase{-0.1L, -0.1}));

// 1e-310 lies below DBL_MIN (about 2.2e-308), so it must come back as a nonzero subnormal and not
// be flushed to zero.
TEST(StoreAsDouble, SubnormalsSurvive)
{
  EXPECT_NE(StoreAsDouble(1e-310L), 0.0);
  EXPECT_EQ(std::fpclassify(StoreAsDouble(1e-310L)), FP_SUBNORMAL);
}

// what() is compared exactly because the test treats it as the message shown to the user.
TEST(StoreAsDouble, OverflowMessageIsTheOneTheUserSees)
{
  try {
    StoreAsDouble(1e309L);
    FAIL() << "no error";
  } catch (const sysutils::EOverflow& error) {
    EXPECT_STREQ(error.what(), "浮動小数点数のオーバーフロー");
  }
}

}  // namespace
