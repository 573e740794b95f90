/*
 * Checks GetTempFileName in its two modes: with number 0 it picks an unused name and creates the
 * file, with a given number it only composes the name.
 */
#include <w16/kernel_file.h>

#include "kernel/dos_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <set>

namespace {

TEST(TempFiles, NewNamesAreCreatedOnceInAPrivateFolder) {
  std::set<std::string> names;
  for (int i = 0; i < 50; ++i) {
    char name[144];
    UINT unique = GetTempFileName(0, "dbrp", 0, name);
    ASSERT_NE(unique, 0u);
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(C:\\TEMP\\~DBR[0-9A-F]{4}\.TMP)"))) << name;
    char hex[8];
    snprintf(hex, sizeof hex, "%04X", unique);
    // The returned number is the one in the name, as four hex digits.
    EXPECT_NE(std::string(name).find(hex), std::string::npos);
    EXPECT_TRUE(names.insert(name).second) << "handed out twice: " << name;
    std::optional<std::string> host = w16::dos::to_host(name);
    ASSERT_TRUE(host);
    EXPECT_TRUE(std::filesystem::is_regular_file(*host));
    // The empty file is what reserves the name against the next call.
    EXPECT_EQ(std::filesystem::file_size(*host), 0u);
  }
  struct stat st;
  ASSERT_EQ(stat((w16::dos::layer_home() + "/drive_c/TEMP").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(TempFiles, GivenNumberOnlyMakesTheName) {
  struct Case {
    BYTE drive;
    const char* prefix;
    UINT unique;
    const char* name;
  };
  // Prefixes are cut to three characters and put in upper case, and a space becomes an underscore.
  // Even a forced drive D yields C:\TEMP.
  const Case kCases[] = {
      {0, "abc", 0x1F, "C:\\TEMP\\~ABC001F.TMP"},
      {'D' | TF_FORCEDRIVE, "dbrp", 0xBEEF, "C:\\TEMP\\~DBRBEEF.TMP"},
      {0, "", 1, "C:\\TEMP\\~0001.TMP"},
      {0, "a b", 2, "C:\\TEMP\\~A_B0002.TMP"},
  };
  for (const Case& c : kCases) {
    char name[144];
    EXPECT_EQ(GetTempFileName(c.drive, c.prefix, c.unique, name), c.unique);
    EXPECT_STREQ(name, c.name);
    EXPECT_FALSE(std::filesystem::exists(*w16::dos::to_host(name)));
  }
  EXPECT_EQ(GetTempDrive(0), 'C');
}

}  // namespace
