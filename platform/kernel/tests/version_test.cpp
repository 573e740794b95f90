/*
 * Checks the reported version and flags, with and without overrides, and the rounding and failure
 * results of MulDiv.
 */
#include <w16/kernel_misc.h>
#include <w16/kernel_testing.h>

#include <gtest/gtest.h>

namespace {

TEST(Version, Windows310OnDos50UnlessATestSaysOtherwise) {
  // The major version is in the low byte, so 3.10 reads 0x0A03; the DOS word has it in the high
  // byte.
  EXPECT_EQ(LOWORD(GetVersion()), 0x0A03);
  EXPECT_EQ(HIWORD(GetVersion()), 0x0500);
  EXPECT_EQ(GetWinFlags(), DWORD(WF_ENHANCED | WF_PMODE | WF_CPU386));
  w16_set_version(0x03000003);
  w16_set_win_flags(WF_PMODE | WF_CPU286);
  EXPECT_EQ(GetVersion(), 0x03000003u);
  EXPECT_EQ(GetWinFlags(), DWORD(WF_PMODE | WF_CPU286));
  // Zero ends an override. The overrides are global, so leaving them set would affect later tests.
  w16_set_version(0);
  w16_set_win_flags(0);
  EXPECT_EQ(GetVersion(), 0x05000A03u);
  EXPECT_EQ(GetWinFlags(), 0x25u);
}

// 7 * 1 / 4 is 1.75 and gives 2, while 5 * 1 / 4 is 1.25 and gives 1. A zero divisor or a result
// beyond 32 bits gives -1.
TEST(MulDiv, RoundsHalvesAwayFromZeroAndFailsWithMinusOne) {
  struct Case {
    int a, b, c, result;
  };
  const Case cases[] = {
      {10, 72, 96, 8},          {-10, 72, 96, -8},        {1, 1, 2, 1},
      {-1, 1, 2, -1},           {3, 1, 2, 2},             {-3, 1, 2, -2},
      {3, 1, -2, -2},           {-3, -1, -2, -2},         {5, 1, 4, 1},
      {7, 1, 4, 2},             {2, 1, 3, 1},             {1, 1, 3, 0},
      {0, 5, 7, 0},             {5, 3, 0, -1},            {0, 0, 0, -1},
      {2000000000, 2, 2, 2000000000},  // the product needs 64 bits
      {2000000000, 3, 2, -1},          // the result does not fit
      {-2147483647 - 1, -1, 1, -1},
      {-2147483647 - 1, 1, 1, -2147483647 - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << " * " << c.b << " / " << c.c;
}

}  // namespace
