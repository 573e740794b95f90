/*
 * Runs w16_main with a host command line and checks what the program's WinMain receives.
 * RecordingWinMain stores its arguments in seen, and the test reads them after w16_main returns.
 * Existing host paths must arrive as DOS paths, other arguments unchanged.
 */
#include <w16/kernel_file.h>
#include <w16/kernel_module.h>
#include <w16/module_abi.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct WinMainCall {
  // The starting values of previous and show differ from the expected 0 and 1, so a call that
  // never came would fail.
  HINSTANCE instance = 0, previous = 1;
  std::string command_line;
  int show = -1;
};
WinMainCall seen;

int RecordingWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
  // The command line is copied into a string, so the test does not depend on the pointer after the
  // return.
  seen = {instance, previous, command_line, show};
  return 42;
}

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  // Splits at each single blank: two in a row give an empty word, and so does an empty text.
  while (at <= text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

TEST(ProgramStart, HostPathsBecomeDosPathsAndOtherArgumentsStay) {
  namespace fs = std::filesystem;
  fs::path folder = fs::path(getenv("W16_HOME")) / "Quarterly Reports";
  fs::create_directories(folder);
  fs::path file = folder / "sales figures 1994.txt";
  std::ofstream(file) << "north 12";

  std::string file_arg = file.string(), folder_arg = folder.string();
  std::vector<std::string> args = {"kaveldor", file_arg, "/Embedding", "-x", "/no/such/file", folder_arg};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  ASSERT_EQ(w16_main(int(argv.size()), argv.data(), "KVSTART", RecordingWinMain), 42);

  EXPECT_EQ(seen.previous, 0);
  EXPECT_EQ(seen.show, 1);
  EXPECT_GE(seen.instance, 32);
  EXPECT_EQ(GetModuleHandle("KVSTART"), seen.instance);
  EXPECT_EQ(GetModuleUsage(seen.instance), 1);
  char name[144];
  int n = GetModuleFileName(seen.instance, name, sizeof name);
  // "\KVSTART.EXE" has 12 characters, so the name must be longer before its last 12 are compared.
  ASSERT_GT(n, 12);
  EXPECT_EQ(std::string(name + n - 12), "\\KVSTART.EXE");

  std::vector<std::string> got = words(seen.command_line);
  ASSERT_EQ(got.size(), 5u) << seen.command_line;  // the DOS forms hold no blank
  EXPECT_EQ(got[1], "/Embedding");
  EXPECT_EQ(got[2], "-x");
  EXPECT_EQ(got[3], "/no/such/file");
  for (const std::string& dos : {got[0], got[4]}) {
    ASSERT_GE(dos.size(), 3u) << dos;
    EXPECT_EQ(dos.substr(1, 2), ":\\") << dos;
  }
  // The DOS path names the same file.
  HFILE f = _lopen(got[0].c_str(), 0);
  ASSERT_NE(f, HFILE_ERROR) << got[0];
  char text[16] = {};
  EXPECT_EQ(_lread(f, text, sizeof text), 8u);
  EXPECT_STREQ(text, "north 12");
  _lclose(f);
  // rfind from position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(got[0].rfind(got[4] + "\\", 0), 0u) << got[0] << " is not inside " << got[4];
}

}  // namespace
