// KVINSTALL, started as the start command starts it, leaves the entries containers read.
#include <gtest/gtest.h>

#include <w16/shellapi.h>
#include <w16/windows.h>
#include <w16/winexec.h>

#include <string>
#include <sys/wait.h>

namespace {

std::string value_of(const char* key) {
  char value[256] = {};
  LONG length = sizeof value;
  if (RegQueryValue(HKEY_CLASSES_ROOT, key, value, &length) != ERROR_SUCCESS) return "(missing)";
  return value;
}

TEST(OleRegistration, TheClassesTheirHandlersAndTheChartFilesAreRegistered) {
  ASSERT_GE(WinExec("KVINSTALL", SW_HIDE), 32u);
  int status = 0;
  ASSERT_GT(waitpid(-1, &status, 0), 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  struct Case {
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"KVChart\\protocol\\StdFileEditing\\handler", "KVCTHD"},
      {"KVChart\\protocol\\StdFileEditing\\verb\\1", "&Edit"},
      {"KVSS\\protocol\\StdFileEditing\\handler", "KVSSHD"},
      {"KVSS\\protocol\\StdFileEditing\\verb\\1", "&Edit"},
      {".CHT", "KVChart"},
  };
  for (const Case& c : cases) EXPECT_EQ(value_of(c.key), c.value) << c.key;
  // The server is the frame beside the installer, by its DOS path, which WinExec starts.
  std::string server = value_of("KVChart\\protocol\\StdFileEditing\\server");
  EXPECT_EQ(server.substr(server.size() - 13), "\\KAVELDOR.EXE") << server;
  EXPECT_EQ(value_of("KVSS\\protocol\\StdFileEditing\\server"), server);
}

}  // namespace
