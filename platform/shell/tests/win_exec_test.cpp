// WinExec starts the suite's own programs with a parsed argument list, and nothing else.
#include <gtest/gtest.h>

#include <w16/winexec.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// These tests check WinExec from both sides by having the test program start itself. The parent
// test passes a record path through the environment and calls WinExec with a filter that selects
// only the child test. The child copies its raw argument block into that file, and the parent
// waits for it to exit before comparing the words. A table of refused command lines covers the
// error codes.
constexpr const char* kRecordVar = "W16_WINEXEC_RECORD";

// Run by WinExec below: records the arguments this process was started with.
TEST(WinExecChild, RecordsItsArguments) {
  const char* out = getenv(kRecordVar);
  if (!out) GTEST_SKIP() << "started only by WinExec";
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::ofstream(out, std::ios::binary) << in.rdbuf();
}

std::vector<std::string> recorded(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> words;
  // The kernel ends each argument with a NUL, so splitting there gives one entry per argument and
  // no empty one at the end.
  std::string word;
  while (std::getline(in, word, '\0')) words.push_back(word);
  return words;
}

TEST(WinExec, StartsOurProgramWithDosPathsOfExistingFilesAsHostPaths) {
  std::string home = getenv("W16_HOME");
  std::filesystem::create_directories(home + "/drive_c/data");
  std::ofstream(home + "/drive_c/data/sales.kdf") << "x";
  std::string record = home + "/args.bin";
  setenv(kRecordVar, record.c_str(), 1);

  UINT instance = WinExec(
      "w16_shell_tests --gtest_filter=WinExecChild.* C:\\DATA\\SALES.KDF C:\\NONE.TXT \"two words\"", 1);
  ASSERT_GE(instance, 32u);
  int status = 0;
  // WinExec returns an instance number, not a process id, so this waits for any child. The record
  // is complete only after the child exits.
  ASSERT_GT(waitpid(-1, &status, 0), 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  std::vector<std::string> args = recorded(record);
  ASSERT_EQ(args.size(), 5u);
  EXPECT_EQ(std::filesystem::path(args[0]).filename(), "w16_shell_tests");
  EXPECT_EQ(args[1], "--gtest_filter=WinExecChild.*");
  EXPECT_TRUE(std::filesystem::equivalent(args[2], home + "/drive_c/data/sales.kdf")) << args[2];
  EXPECT_EQ(args[3], "C:\\NONE.TXT");
  EXPECT_EQ(args[4], "two words");
}

TEST(WinExec, ProgramsThatAreNotOursDoNotExistHere) {
  struct Case {
    const char* line;
    UINT result;
  };
  // The result is 3 only when the named folder does not exist, as with C:\WINDOWS here; a missing
  // program in an existing folder gives 2.
  const Case cases[] = {
      {"NOTEPAD.EXE", 2},
      {"NOTEPAD.EXE C:\\README.TXT", 2},
      {"C:\\WINDOWS\\NOTEPAD.EXE", 3},
      {"Z:\\BIN\\SH -c true", 2},  // a host program outside the program's folder
      {"", 2},
      {"   ", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(WinExec(c.line, 1), c.result) << c.line;
  EXPECT_EQ(WinExec(nullptr, 1), 2u);
}

}  // namespace
