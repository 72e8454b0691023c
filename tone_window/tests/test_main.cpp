#include <gtest/gtest.h>

#include "fpu_mode.h"

// The same floating-point mode as the program, which reads numbers in extended precision.
int main(int argc, char** argv)
{
  vaskel::SetToneFloatingPointMode();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
