/*
 * Checks the translation between DOS paths and host paths against a small tree on drive D:.
 * to_host starts at the drive's folder, or at its current directory for a relative path, and
 * matches names in any case or by short alias. from_host picks a drive and answers with upper-case
 * short names. Both return an empty optional when there is no match. Drives come from a settings
 * file and the environment, so a change to either takes effect only after the table is reloaded.
 */
#include "kernel/dos_path.h"
#include "kernel/drive_table.h"
#include "kernel/profile_store.h"

#include "mapped_drive.h"

#include <unistd.h>

namespace {

using w16::dos::from_host;
using w16::dos::to_host;

// Adds files with mixed-case, long and spaced names, so that their DOS spellings differ from the
// names on the host.
class PathResolution : public MappedDrive {
 protected:
  void SetUp() override {
    MappedDrive::SetUp();
    make_file("Data/Sales.kdf");
    make_file("Data/My Reports/Quarter One.rp0");
    make_file("readme.TXT");
  }
};

TEST_F(PathResolution, DosPathsResolveWithoutRegardToCaseAndByAlias) {
  struct Case {
    const char* dos;
    const char* host;  // below the drive's folder; null: does not resolve
  };
  // The alias MYREPO~1 is made of the first six letters of "My Reports" without the blank, then
  // ~1. An extension is kept apart, as in QUARTE~1.RP0.
  const Case kCases[] = {
      {"D:\\DATA\\SALES.KDF", "Data/Sales.kdf"},
      {"d:\\data\\sales.kdf", "Data/Sales.kdf"},
      {"D:/Data/Sales.KDF", "Data/Sales.kdf"},
      {"D:\\DATA\\MYREPO~1\\QUARTE~1.RP0", "Data/My Reports/Quarter One.rp0"},
      {"D:\\data\\my reports\\QUARTER ONE.RP0", "Data/My Reports/Quarter One.rp0"},
      {"D:\\README.TXT", "readme.TXT"},
      {"D:\\README.TXT.", "readme.TXT"},
      {"D:\\DATA\\NEW.KDF", "Data/new.kdf"},  // a new file is named in lower case
      {"D:\\Data\\new one.kdf", "Data/new one.kdf"},
      {"D:\\DATA\\NEW.", "Data/new"},  // as DOS stores it
      {"D:\\DATA\\...", nullptr},
      {"D:\\DATA\\..\\..\\README.TXT", "readme.TXT"},  // ".." stops at the root
      {"D:\\DATA\\.\\SALES.KDF", "Data/Sales.kdf"},
      {"D:\\DATA\\", "Data"},
      {"D:\\", ""},
      {"D:\\NOWHERE\\SALES.KDF", nullptr},  // a missing folder on the way
      {"D:\\README.TXT\\X", nullptr},       // a file is no folder
      {"Q:\\DATA", nullptr},                // an unmapped drive
      {"1:\\DATA", nullptr},
  };
  for (const Case& c : kCases) {
    std::optional<std::string> host = to_host(c.dos);
    if (!c.host) {
      EXPECT_FALSE(host) << c.dos << " -> " << host.value_or("");
      continue;
    }
    // An empty host name means the drive's folder itself, which is expected without a trailing
    // slash.
    std::string expected = *c.host ? root_ + "/" + c.host : root_;
    EXPECT_EQ(host.value_or("(none)"), expected) << c.dos;
  }
}

TEST_F(PathResolution, RelativePathsStartAtTheCurrentDirectoryOfTheirDrive) {
  ASSERT_EQ(w16::dos::current_drive(), 3);
  EXPECT_EQ(to_host("DATA\\SALES.KDF").value_or(""), host("Data/Sales.kdf"));
  // No backslash follows the colon, so this path is relative to the current directory of D:, still
  // the root here.
  EXPECT_EQ(to_host("D:DATA").value_or(""), host("Data"));
  // From here on a bare name is looked up below Data, while a leading backslash still starts at
  // the root.
  w16::dos::set_current_directory(3, {"Data"});
  EXPECT_EQ(to_host("SALES.KDF").value_or(""), host("Data/Sales.kdf"));
  EXPECT_EQ(to_host("D:sales.kdf").value_or(""), host("Data/Sales.kdf"));
  EXPECT_EQ(to_host("..\\README.TXT").value_or(""), host("readme.TXT"));
  EXPECT_EQ(to_host("\\README.TXT").value_or(""), host("readme.TXT"));
  std::filesystem::rename(host("Data"), host("Moved"));  // the current directory went away
  // With its folder gone, the current directory resolves neither a bare D: nor a relative name,
  // but full paths still work.
  EXPECT_FALSE(to_host("D:"));
  EXPECT_FALSE(to_host("SALES.KDF"));
  EXPECT_EQ(to_host("D:\\MOVED").value_or(""), host("Moved"));
}

TEST_F(PathResolution, HostPathsTurnIntoShortDosPaths) {
  struct Case {
    std::string host;
    const char* dos;  // null: no DOS path
  };
  const Case kCases[] = {
      {host("Data/Sales.kdf"), "D:\\DATA\\SALES.KDF"},
      {host("Data/My Reports/Quarter One.rp0"), "D:\\DATA\\MYREPO~1\\QUARTE~1.RP0"},
      {host("Data/My Reports/"), "D:\\DATA\\MYREPO~1"},
      {host("Data/../readme.TXT"), "D:\\README.TXT"},
      {root_, "D:\\"},
      {host("Data/missing.kdf"), nullptr},
  };
  for (const Case& c : kCases) {
    std::optional<std::string> dos = from_host(c.host);
    if (!c.dos) {
      EXPECT_FALSE(dos) << c.host;
      continue;
    }
    EXPECT_EQ(dos.value_or("(none)"), c.dos) << c.host;
    std::optional<std::string> back = to_host(*dos);
    ASSERT_TRUE(back) << *dos;
    // Compares the files themselves because the spelling may change: Data/../readme.TXT comes back
    // without the detour.
    EXPECT_TRUE(std::filesystem::equivalent(*back, c.host)) << "round trip of " << *dos;
  }
}

TEST_F(PathResolution, HostPathsOutsideEveryOtherDriveFallToZ) {
  EXPECT_EQ(from_host("/").value_or(""), "Z:\\");
  EXPECT_EQ(to_host("Z:\\").value_or(""), "/");
  std::optional<std::string> dos = from_host("/usr/bin");
  ASSERT_TRUE(dos);
  EXPECT_EQ(*dos, "Z:\\USR\\BIN");
  EXPECT_EQ(to_host("z:\\usr\\bin").value_or(""), "/usr/bin");
}

TEST_F(PathResolution, ProgramFolderHasItsOwnShortDrive) {
  EXPECT_EQ(to_host("K:\\").value_or(""), w16::dos::program_folder_host());
  EXPECT_EQ(from_host(w16::dos::program_folder_host()).value_or(""), "K:\\");
}

TEST_F(PathResolution, DrivesComeFromTheSettingsFileAndTheEnvironmentOverIt) {
  make_folder("ini_e");
  make_folder("env_e");
  make_folder("ini_f");
  std::string settings = w16::dos::layer_home() + "/w16.ini";
  // E is set in both sources and F in the file alone, so the answers show that the environment
  // wins where both speak.
  ASSERT_TRUE(w16::profile::write_value(settings, "drives", std::string_view("E"),
                                        std::string_view(host("ini_e"))));
  ASSERT_TRUE(w16::profile::write_value(settings, "drives", std::string_view("F"),
                                        std::string_view(host("ini_f"))));
  ASSERT_TRUE(
      w16::profile::write_value(settings, "drives", std::string_view("K"), std::string_view("")));
  setenv("W16_DRIVE_E", host("env_e").c_str(), 1);
  w16::dos::reload_drive_table();
  EXPECT_EQ(to_host("E:\\").value_or(""), host("env_e"));
  EXPECT_EQ(to_host("F:\\").value_or(""), host("ini_f"));
  EXPECT_FALSE(to_host("K:\\"));                             // unmapped by an empty value
  // This folder also lies below the roots of D: and Z:, so three drives could name it.
  EXPECT_EQ(from_host(host("ini_f")).value_or(""), "F:\\");  // the longest root wins
  // The variable and the file would outlast this test; once they are gone, the reload in the
  // teardown drops these drives.
  unsetenv("W16_DRIVE_E");
  unlink(settings.c_str());
}

TEST_F(PathResolution, LayerCreatesDriveCInItsHome) {
  std::optional<std::string> c = to_host("C:\\");
  ASSERT_TRUE(c);
  EXPECT_EQ(*c, w16::dos::layer_home() + "/drive_c");
  EXPECT_TRUE(std::filesystem::is_directory(*c));
}

}  // namespace
