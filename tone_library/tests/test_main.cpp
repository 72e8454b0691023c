// Tests run in the floating-point mode that the window program sets at start-up, since the
// library computes in its caller's mode.
#include <gtest/gtest.h>

#include "fpu_mode.h"

int main(int argc, char** argv)
{
  vaskel::SetToneFloatingPointMode();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
