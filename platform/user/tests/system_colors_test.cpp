// System colours come from WIN.INI [colors] when the layer first needs them.
#include <gtest/gtest.h>

#include <w16/windows.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// Runs in a process of its own (the colours are read once per process): it writes
// WIN.INI before anything reads a colour and checks what the layer made of it.
TEST(SystemColors, ReadFromWinIniInAFreshProcess) {
  if (getenv("W16_COLORS_CHILD")) {
    WriteProfileString("colors", "Window", "10 20 30");
    WriteProfileString("colors", "ActiveTitle", "0 128 0");
    WriteProfileString("colors", "Menu", "300 1 1");      // out of range: the default stays
    WriteProfileString("colors", "ButtonFace", "1 2");    // too few numbers: likewise
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(10, 20, 30));
    EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), RGB(0, 128, 0));
    EXPECT_EQ(GetSysColor(COLOR_MENU), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
    return;
  }
  std::string self = "W16_COLORS_CHILD=1 /proc/" + std::to_string(getpid()) +
                     "/exe --gtest_filter=SystemColors.ReadFromWinIniInAFreshProcess >/dev/null 2>&1";
  EXPECT_EQ(system(self.c_str()), 0);
}

}  // namespace
