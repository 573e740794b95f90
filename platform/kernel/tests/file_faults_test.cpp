// The forced file faults and the replacing move that whole-file saves are built on.
#include <w16/kernel_file.h>
#include <w16/kernel_profile.h>
#include <w16/kernel_testing.h>

#include "mapped_drive.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class FileFaults : public MappedDrive {
 protected:
  void TearDown() override {
    w16_fail_write(0);
    w16_limit_written_bytes(-1);
    w16_end_process_at_file_step(0);
    MappedDrive::TearDown();
  }

  // Writes the text to a new file at the DOS path; whether every write took all of it.
  static bool write_file(const char* path, const std::string& text, bool commit = false) {
    HFILE f = _lcreat(path, 0);
    if (f == HFILE_ERROR) return false;
    bool ok = _lwrite(f, text.data(), UINT(text.size())) == text.size();
    if (commit) ok = DosCommit(f) == 0 && ok;
    return _lclose(f) == 0 && ok;
  }
};

TEST_F(FileFaults, TheArmedWriteFailsAndNothingOfItIsWritten) {
  HFILE f = _lcreat("D:\\A.TXT", 0);
  ASSERT_NE(f, HFILE_ERROR);
  w16_fail_write(2);
  EXPECT_EQ(_lwrite(f, "one", 3), 3u);
  EXPECT_EQ(_lwrite(f, "two", 3), UINT(HFILE_ERROR));
  EXPECT_EQ(_lwrite(f, "six", 3), 3u);  // the failure is spent
  _lclose(f);
  EXPECT_EQ(read_file("a.txt"), "onesix");
}

TEST_F(FileFaults, ALimitOfRoomGivesAShortWriteThenFailures) {
  HFILE f = _lcreat("D:\\A.TXT", 0);
  ASSERT_NE(f, HFILE_ERROR);
  w16_limit_written_bytes(5);
  EXPECT_EQ(_lwrite(f, "abc", 3), 3u);
  EXPECT_EQ(_lwrite(f, "defg", 4), 2u);
  EXPECT_EQ(_lwrite(f, "h", 1), UINT(HFILE_ERROR));
  w16_limit_written_bytes(-1);
  EXPECT_EQ(_lwrite(f, "i", 1), 1u);
  _lclose(f);
  EXPECT_EQ(read_file("a.txt"), "abcdei");
}

TEST_F(FileFaults, ProfilesMeetTheForcedFailureToo) {
  w16_fail_write(1);
  EXPECT_FALSE(WritePrivateProfileString("Sec", "Key", "value", "D:\\APP.INI"));
  EXPECT_FALSE(exists("APP.INI"));
  EXPECT_TRUE(WritePrivateProfileString("Sec", "Key", "value", "D:\\APP.INI"));
}

TEST_F(FileFaults, ReplaceMovesTheFinishedFileOverTheTarget) {
  make_file("Data/Report.rpt", "old");
  make_file("Data/Locked.rpt", "locked");
  chmod(host("Data/Locked.rpt").c_str(), 0444);
  make_file("Data/New.tmp", "new");
  struct Case {
    const char* from;
    const char* to;
    UINT error;
  };
  const Case kRefused[] = {
      {"D:\\DATA\\NONE.TMP", "D:\\DATA\\REPORT.RPT", DOS_ERROR_FILE_NOT_FOUND},
      {"D:\\DATA\\NEW.TMP", "D:\\DATA\\LOCKED.RPT", DOS_ERROR_ACCESS_DENIED},
      {"D:\\DATA\\NEW.TMP", "D:\\DATA", DOS_ERROR_ACCESS_DENIED},
      {"D:\\DATA\\NEW.TMP", "D:\\NOWHERE\\R.RPT", DOS_ERROR_PATH_NOT_FOUND},
      {"D:\\DATA\\NEW.TMP", "Q:\\R.RPT", DOS_ERROR_INVALID_DRIVE},
  };
  for (const Case& c : kRefused) EXPECT_EQ(DosReplaceFile(c.from, c.to), c.error) << c.to;
  EXPECT_EQ(read_file("Data/Locked.rpt"), "locked");

  EXPECT_EQ(DosReplaceFile("D:\\DATA\\NEW.TMP", "D:\\DATA\\REPORT.RPT"), 0);
  EXPECT_EQ(read_file("Data/Report.rpt"), "new");  // the existing entry keeps its name
  EXPECT_FALSE(exists("Data/New.tmp"));
  make_file("Data/New.tmp", "first");
  EXPECT_EQ(DosReplaceFile("D:\\DATA\\NEW.TMP", "D:\\DATA\\FIRST.RPT"), 0);  // no target yet
  EXPECT_EQ(read_file("Data/first.rpt"), "first");
}

TEST_F(FileFaults, CommitAnswersForOpenFilesOnly) {
  HFILE f = _lcreat("D:\\A.TXT", 0);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(DosCommit(f), 0u);
  _lclose(f);
  EXPECT_EQ(DosCommit(f), UINT(DOS_ERROR_INVALID_HANDLE));
}

// A save that writes beside, commits and replaces leaves the old or the new file after
// the process ends at any of its steps, never neither.
TEST_F(FileFaults, AProcessEndedAtAnyStepOfAReplacingSaveLosesNothing) {
  constexpr int kSteps = 5;  // create, write, commit, replace, and one past the end
  for (int step = 1; step <= kSteps; ++step) {
    SCOPED_TRACE("ended at step " + std::to_string(step));
    make_file("Data/Report.rpt", "old");
    std::filesystem::remove(host("Data/Report.~nw"));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      w16_end_process_at_file_step(step);
      bool ok = write_file("D:\\DATA\\REPORT.~NW", "new", true) &&
                DosReplaceFile("D:\\DATA\\REPORT.~NW", "D:\\DATA\\REPORT.RPT") == 0;
      _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    std::string left = read_file("Data/Report.rpt");
    if (WEXITSTATUS(status) == 0) {
      EXPECT_EQ(left, "new");
    } else {
      EXPECT_EQ(WEXITSTATUS(status), 86);
      EXPECT_TRUE(left == "old" || left == "new") << left;
    }
  }
}

}  // namespace
