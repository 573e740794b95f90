// The whole-file save of the database's own files: written beside, brought onto the
// disk, then moved over the old file in one step.
#include <gtest/gtest.h>

#include <w16/kernel.h>
#include <w16/kernel_testing.h>

#include <sys/wait.h>
#include <unistd.h>

#include "file_access.h"
#include "temp_folder.h"

using namespace kvdbmn;

namespace {

std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::string textOf(const std::string& path) {
  std::vector<uint8_t> read;
  if (!readWholeFile(path, read)) return "(unreadable)";
  return std::string(read.begin(), read.end());
}

// The process ends at each step of a save in turn; the file is then the old one or the
// new one, never missing or cut, and the next read leaves nothing beside it.
TEST(WholeFileSave, AProcessEndedAtAnyStepLosesNothing) {
  TempFolder folder;
  const std::string path = folder / "PEOPLE.RP1";
  for (int step = 1; step <= 6; ++step) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(writeWholeFile(path, bytes("old report")));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      w16_end_process_at_file_step(step);
      _exit(writeWholeFile(path, bytes("the new report, longer")) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    std::string now = textOf(path);
    if (WEXITSTATUS(status) == 0)
      EXPECT_EQ(now, "the new report, longer");
    else
      EXPECT_TRUE(now == "old report" || now == "the new report, longer") << now;
    EXPECT_FALSE(fileExists(path + ".~NW"));
  }
}

TEST(WholeFileSave, AFailedWriteKeepsTheOldFile) {
  TempFolder folder;
  const std::string path = folder / "PEOPLE.LV0";
  ASSERT_TRUE(writeWholeFile(path, bytes("old view")));
  for (int nth : {1, 2}) {
    w16_fail_write(nth);
    std::vector<uint8_t> big(70000, 'x');  // two writes
    EXPECT_FALSE(writeWholeFile(path, big)) << nth;
    w16_fail_write(0);
    EXPECT_EQ(textOf(path), "old view");
    EXPECT_FALSE(fileExists(path + ".~NW"));
  }
}

// A name without an extension in a folder whose name has a dot: the new content is
// written in that folder, beside the file.
TEST(WholeFileSave, TheNewContentIsWrittenBesideTheFile) {
  ASSERT_EQ(DosMkDir("C:\\SAVE.D"), 0u);
  const std::string path = "C:\\SAVE.D\\REPORT";
  ASSERT_TRUE(writeWholeFile(path, bytes("one")));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    w16_end_process_at_file_step(2);  // the new file made, nothing written yet
    _exit(writeWholeFile(path, bytes("two")) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(fileExists(path + ".~NW"));
  EXPECT_FALSE(fileExists("C:\\SAVE.~NW"));
  EXPECT_EQ(textOf(path), "one");
  EXPECT_FALSE(fileExists(path + ".~NW")) << "the read removed the unfinished save";
}

}  // namespace

