// Backing up a database: every file copied byte for byte (as cmp sees it), the room
// measured first, the database's own directory refused however it is reached, and a
// failed copy leaving the old backup whole.
#include "database_backup.h"

#include <w16/kernel_testing.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "file_access.h"
#include "host_folder.h"
#include "sample_database.h"

using namespace kvdbmn;

namespace {

// The fixture puts a memo into the last sample record and flushes the table, so the .DBT file has
// content worth comparing and the bytes on disk are current before a copy is taken.
struct Backup : SampleDatabase {
  HostFolder target;
  void SetUp() override {
    SampleDatabase::SetUp();
    appendAll(kPeople);
    std::memset(memoBuffer(&c), 0, kMemoBufferBytes);
    std::strcpy(memoBuffer(&c), "a memo to carry");
    ASSERT_EQ(writeMemo(&c, findFieldByName("NOTES")), 0);
    ASSERT_EQ(writeRecord(&c, 0), 0);
    ASSERT_EQ(flushTable(&c), 0);
  }
  void TearDown() override {
    // A failed ASSERT leaves a test at once, so the simulated disk limits are cleared here too;
    // otherwise they would carry over into the next test.
    w16_set_disk_free(-1);
    w16_fail_write(0);
    SampleDatabase::TearDown();
  }
  static std::string nameOf(const std::string& path) { return path.substr(path.find_last_of('\\') + 1); }
  static std::string lower(std::string s) {
    // The cast matters because std::tolower is undefined for a negative char.
    for (char& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
  }
  // The host path of a file of the database's DOS folder, C:\DBTn\.
  static std::string hostOf(const std::string& dosPath) {
    // Dropping the two characters of the drive turns C:\DBT1\PEOPLE.KDF into \DBT1\PEOPLE.KDF,
    // which ends as drive_c/dbt1/people.kdf under W16_HOME. That variable must be set, since a
    // std::string cannot be built from a null pointer.
    std::string rest = dosPath.substr(2);
    // New names are made in lower case on the host.
    for (char& ch : rest) ch = ch == '\\' ? '/' : char(std::tolower(static_cast<unsigned char>(ch)));
    return std::string(std::getenv("W16_HOME")) + "/drive_c" + rest;
  }
};

TEST_F(Backup, CopiesEveryFileWhole) {
  const std::vector<std::string> files = backupFileNames(&c);
  std::vector<std::string> names;
  for (const std::string& f : files) names.push_back(nameOf(f));
  std::vector<std::string> expected = {"PEOPLE.NX1", "PEOPLE.NX2"};
  // Slot 0 counts as well, hence the inclusive loop. The decimal suffix fits slots 0 to 9 only;
  // slot 10 is named .RPa.
  for (int slot = 0; slot <= c.reports; ++slot)
    if (fileExists(folder / ("PEOPLE.RP" + std::to_string(slot)))) expected.push_back("PEOPLE.RP" + std::to_string(slot));
  for (const char* n : {"PEOPLE.KDF", "PEOPLE.DBF", "PEOPLE.DBT"}) expected.push_back(n);
  EXPECT_EQ(names, expected);

  uint64_t needed = 0;
  char drive = 0;
  BackupProblem problem;
  ASSERT_EQ(checkBackupSpace(files, target.dos(), &needed, &drive, &problem), 1);
  EXPECT_EQ(drive, 'Z');
  closeDatabase(&c);  // as the command suspends it
  ASSERT_TRUE(backupDatabase(files, target.dos(), &problem)) << problem.path;
  for (const std::string& f : files) {
    // The source is found through its DOS name and the copy through its lower-case host name,
    // because both folders are read here by the host's own cmp.
    const std::string command = "cmp -s '" + hostOf(f) + "' '" + (target / lower(nameOf(f))) + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << nameOf(f);
  }
  // The copy opens as the database it was, memo and all.
  ASSERT_EQ(initContext(), 1);
  ASSERT_EQ(openDatabase(&c, target.dos("PEOPLE.KDF")), OpenResult::opened);
  EXPECT_EQ(c.total, kPeople.size());
  lastRecord(&c);
  ASSERT_EQ(readMemo(&c, findFieldByName("NOTES")), 0);
  EXPECT_STREQ(memoBuffer(&c), "a memo to carry");
}

TEST_F(Backup, TooLittleRoomIsMeasuredInFileSizes) {
  const std::vector<std::string> files = backupFileNames(&c);
  uint64_t sizes = 0;
  // Each file is charged its size plus 1024 bytes, so a file of 3000 bytes needs 4024.
  for (const std::string& f : files) sizes += std::filesystem::file_size(hostOf(f)) + 1024;
  w16_set_disk_free(int64_t(sizes));
  uint64_t needed = 0;
  char drive = 0;
  BackupProblem problem;
  EXPECT_EQ(checkBackupSpace(files, target.dos(), &needed, &drive, &problem), 0);
  EXPECT_EQ(needed, sizes);
  // Room exactly equal to the need is refused and a single byte more is accepted, so the
  // comparison is strict.
  w16_set_disk_free(int64_t(sizes) + 1);
  EXPECT_EQ(checkBackupSpace(files, target.dos(), &needed, &drive, &problem), 1);
  std::vector<std::string> missing = files;
  missing.push_back(folder / "PEOPLE.XYZ");
  // A source that cannot be found gives -1, distinct from the 0 for too little room, and the
  // problem names the file.
  EXPECT_EQ(checkBackupSpace(missing, target.dos(), &needed, &drive, &problem), -1);
  EXPECT_EQ(problem.message, kStringNoSourceFile);
  EXPECT_EQ(problem.path, folder / "PEOPLE.XYZ");
}

TEST_F(Backup, ItsOwnDirectoryThroughAnotherDriveIsRefused) {
  const std::vector<std::string> files = backupFileNames(&c);
  closeDatabase(&c);
  // Drive Z: reaches the host's root, so this path names the database folder without sharing any
  // text with its C: form. Comparing the path strings would miss that they are one directory.
  std::string sameFolder = "Z:" + hostOf(folder.path);
  for (char& ch : sameFolder) ch = ch == '/' ? '\\' : ch;
  // The size is taken first because copying a file onto itself could truncate it before it is
  // read.
  const auto before = std::filesystem::file_size(hostOf(files[0]));
  BackupProblem problem;
  EXPECT_FALSE(backupDatabase(files, sameFolder, &problem));
  EXPECT_EQ(problem.message, kStringSameDirectory);
  EXPECT_EQ(std::filesystem::file_size(hostOf(files[0])), before);
}

TEST_F(Backup, AFailedWriteLeavesTheOldBackup) {
  const std::vector<std::string> files = backupFileNames(&c);
  closeDatabase(&c);
  BackupProblem problem;
  ASSERT_TRUE(backupDatabase(files, target.dos(), &problem));
  // A recognisable text replaces the first file of a good backup. PEOPLE.NX1 heads the list, so
  // the first failing write falls on its replacement.
  std::ofstream(target / "people.nx1", std::ios::binary) << "an older backup";
  w16_fail_write(1);
  EXPECT_FALSE(backupDatabase(files, target.dos(), &problem));
  w16_fail_write(0);
  EXPECT_EQ(problem.message, kStringWritingDestination);
  EXPECT_EQ(problem.path, target.dos("PEOPLE.NX1"));
  std::stringstream old;
  old << std::ifstream(target / "people.nx1", std::ios::binary).rdbuf();
  EXPECT_EQ(old.str(), "an older backup");
}

}  // namespace

