// Splitting paths into their parts, and whether a file can be written.
#include "testing/print_started_library.h"

#include <kvutil.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Checks how __LSPLITPATH and _SPLITNAME break a path into drive, directory, name and extension,
// and what _UTISREADONLY reports for a file. The splitting tests compare the parts and the
// returned flags with a fixed table, then feed parts longer than the buffers. The probe test works
// on real files in a temporary folder, passed on as a DOS path.
TEST(PathSplit, PartsAndFlags) {
  struct Case {
    const char* path;
    const char *drive, *directory, *name, *extension;
    // The cases use bit 1 for a drive, 2 for a directory, 4 for a name, 8 for an extension and
    // 0x10 for a wildcard. C:*.KDF has no directory, so 0x10 + 8 + 4 + 1 gives 0x1D; the empty
    // path still gives 4.
    int flags;
  };
  const Case cases[] = {
      {"C:\\DATA\\PEOPLE.KDF", "C:", "\\DATA\\", "PEOPLE", ".KDF", 0x0F},
      {"people.kdf", "", "", "people", ".kdf", 0x0C},
      {"C:\\DATA.OLD\\NOTES", "C:", "\\DATA.OLD\\", "NOTES", "", 0x07},  // the dot of a directory
      {"a/b\\c.d.e", "", "a/b\\", "c.d", ".e", 0x0E},
      {"C:*.KDF", "C:", "", "*", ".KDF", 0x1D},
      {"D:\\x\\p?.t*", "D:", "\\x\\", "p?", ".t*", 0x1F},
      {"", "", "", "", "", 0x04},
  };
  for (const Case& c : cases) {
    char drive[KV_PATH_PART_SIZE], directory[KV_PATH_PART_SIZE], name[KV_PATH_PART_SIZE],
        extension[KV_PATH_PART_SIZE];
    EXPECT_EQ(__LSPLITPATH(c.path, drive, directory, name, extension), c.flags) << c.path;
    EXPECT_STREQ(drive, c.drive) << c.path;
    EXPECT_STREQ(directory, c.directory) << c.path;
    EXPECT_STREQ(name, c.name) << c.path;
    EXPECT_STREQ(extension, c.extension) << c.path;
  }
  // Any part may be left out; the name flag then says no name was asked for.
  EXPECT_EQ(__LSPLITPATH("C:\\A.B", nullptr, nullptr, nullptr, nullptr), 0x0B);
}

TEST(PathSplit, LongPartsAreCutToTheBuffer) {
  const std::string directory = "C:\\" + std::string(600, 'd') + "\\";
  const std::string path = directory + std::string(400, 'n') + "." + std::string(300, 'e');
  char buffers[4][KV_PATH_PART_SIZE + 8];
  // The filler makes an overrun visible: the byte just past the nominal size must still be '#'
  // after the call.
  for (auto& b : buffers) std::memset(b, '#', sizeof b);
  __LSPLITPATH(path.c_str(), buffers[0], buffers[1], buffers[2], buffers[3]);
  // Starts at 1 because the drive, C:, is too short to be cut.
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(std::strlen(buffers[i]), KV_PATH_PART_SIZE - 1u);
    EXPECT_EQ(buffers[i][KV_PATH_PART_SIZE], '#');  // nothing written past the buffer
  }
  char joined[2 * KV_PATH_PART_SIZE];
  EXPECT_EQ(_SPLITNAME(path.c_str(), nullptr, nullptr, joined), joined);
  // The 2 is the uncut drive C:, in front of a directory cut to KV_PATH_PART_SIZE - 1.
  EXPECT_EQ(std::strlen(joined), 2u + KV_PATH_PART_SIZE - 1u);
}

TEST(PathSplit, SplitNameJoinsDriveAndDirectory) {
  char name[KV_PATH_PART_SIZE], extension[KV_PATH_PART_SIZE], where[2 * KV_PATH_PART_SIZE];
  EXPECT_EQ(_SPLITNAME("C:\\DATA\\PEOPLE.KDF", name, extension, where), where);
  EXPECT_STREQ(where, "C:\\DATA\\");
  EXPECT_STREQ(name, "PEOPLE");
  EXPECT_STREQ(extension, ".KDF");
  EXPECT_EQ(_SPLITNAME("C:\\DATA\\PEOPLE.KDF", name, extension, nullptr), nullptr);
}

TEST(ReadOnlyProbe, ExistingMissingAndUnwritable) {
  namespace fs = std::filesystem;
  char folder[] = "/tmp/kvroXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string dos = to_dos_path(folder);
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // probe.
  std::ofstream(fs::path(folder) / "RW.TXT") << "x";
  std::ofstream(fs::path(folder) / "RO.TXT") << "x";
  fs::permissions(fs::path(folder) / "RO.TXT", fs::perms::owner_read);
  EXPECT_FALSE(_UTISREADONLY((dos + "\\RW.TXT").c_str()));
  EXPECT_TRUE(_UTISREADONLY((dos + "\\RO.TXT").c_str()));
  EXPECT_FALSE(_UTISREADONLY((dos + "\\NEW.TXT").c_str()));
  EXPECT_FALSE(fs::exists(fs::path(folder) / "NEW.TXT"));  // the probe leaves nothing behind
  EXPECT_TRUE(_UTISREADONLY((dos + "\\NOFOLDER\\NEW.TXT").c_str()));
  // A DOS name cannot contain '<', so such a file could not be created.
  EXPECT_TRUE(_UTISREADONLY((dos + "\\A<B.TXT").c_str()));
  fs::permissions(fs::path(folder) / "RO.TXT", fs::perms::owner_all);
  fs::remove_all(folder);
}

}  // namespace
