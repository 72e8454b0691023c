#include <gtest/gtest.h>

#include "forms.h"

namespace {

TEST(ScaleValue, RoundsHalfAwayFromZero)
{
  EXPECT_EQ(forms::ScaleValue(15, 18, 12), 23);  // 22.5
  EXPECT_EQ(forms::ScaleValue(233, 13, 12), 252);  // 252.42
  EXPECT_EQ(forms::ScaleValue(79, 11, 12), 72);  // 72.42
}

// Each edge is scaled on its own, so the width is the difference of two rounded edges.
TEST(ScaleRect, ScalesBothEdges)
{
  const forms::TRect scaled = forms::ScaleRect({55, 5, 51, 21}, 18, 12);  // edges 82.5, 7.5, 159, 39
  EXPECT_EQ(scaled.Left, 83);
  EXPECT_EQ(scaled.Top, 8);
  EXPECT_EQ(scaled.Width, 159 - 83);
  EXPECT_EQ(scaled.Height, 39 - 8);
}

TEST(ExceptionMessageText, EndsTheSentenceWithAPeriod)
{
  EXPECT_EQ(forms::ExceptionMessageText("浮動小数点数のオーバーフロー"), "浮動小数点数のオーバーフロー.");
  EXPECT_EQ(forms::ExceptionMessageText("Done."), "Done.");
}

}  // namespace
