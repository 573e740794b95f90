// Test programs' main: every process gets a layer home of its own (WIN.INI, the
// registration file, drive C:, temporary files), so tests never see each other's state
// or the user's, and CTest may run them in parallel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  std::string tmpl = (std::filesystem::temp_directory_path() / "w16test.XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 2;
  setenv("W16_HOME", tmpl.c_str(), 1);
  // The session of other processes, too, is this process's own unless a test makes one.
  setenv("W16_SESSION_DIR", (tmpl + "/session").c_str(), 0);
  if (!getenv("W16_HOST")) setenv("W16_HOST", "headless", 1);
  // Where the sources (fixtures) and the program directory (built libraries) are.
  setenv("KV_SOURCE_DIR", KV_SOURCE_DIR, 0);
  setenv("KV_PROGRAM_DIR", KV_PROGRAM_DIR, 0);
  int rc = RUN_ALL_TESTS();
  if (!getenv("W16_KEEP_HOME")) {
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
  }
  return rc;
}
