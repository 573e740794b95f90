/*
 * Checks renaming and stream writing against real files on the host. The rename test builds a
 * temporary folder, passes its paths in DOS form and looks at the results through the host's file
 * system.
 */
#include <kvutil.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Expects an absolute host path, so "/tmp/a" becomes "Z:\tmp\a".
std::string dos_path(const fs::path& host) {
  std::string dos = "Z:" + host.string();
  for (char& c : dos) c = c == '/' ? '\\' : c;
  return dos;
}

TEST(FileHelpers, RenameThroughTheDosService) {
  char folder[] = "/tmp/kvXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const fs::path dir = folder;
  std::ofstream(dir / "OLD.TXT") << "a";
  std::ofstream(dir / "TAKEN.TXT") << "b";
  EXPECT_EQ(_LRENAME(dos_path(dir / "OLD.TXT").c_str(), dos_path(dir / "NEW.TXT").c_str()), 0);
  // The new name is looked up in lower case although it was given in upper case: that is how the
  // rename creates it on the host.
  EXPECT_TRUE(fs::exists(dir / "new.txt"));
  EXPECT_FALSE(fs::exists(dir / "OLD.TXT"));
  // An existing name is never replaced; a missing file cannot be renamed.
  EXPECT_NE(_LRENAME(dos_path(dir / "NEW.TXT").c_str(), dos_path(dir / "TAKEN.TXT").c_str()), 0);
  EXPECT_NE(_LRENAME(dos_path(dir / "NONE.TXT").c_str(), dos_path(dir / "X.TXT").c_str()), 0);
  fs::remove_all(dir);
}

TEST(FileHelpers, WriteItemsToAStream) {
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  const char data[] = "abcdef";
  EXPECT_EQ(_LFWRITE(data, 2, 3, f), 3u);
  EXPECT_EQ(_LFWRITE(data, 0, 3, f), 0u);
  EXPECT_EQ(_LFWRITE(data, 2, 3, nullptr), 0u);
  // Three items of 2 bytes make 6; the calls with a zero size or a null stream must add nothing.
  EXPECT_EQ(std::ftell(f), 6);
  std::fclose(f);
}

}  // namespace
