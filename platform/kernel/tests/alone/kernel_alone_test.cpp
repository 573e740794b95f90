// The kernel builds and runs as a library of its own, without the window manager, the
// host or anything above them: memory, files, settings and the clock work in a program
// that links nothing else of the layer.
#include <w16/kernel_file.h>
#include <w16/kernel_memory.h>
#include <w16/kernel_misc.h>
#include <w16/kernel_profile.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(KernelAlone, MemoryFilesSettingsAndTheClockWork) {
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
  ASSERT_NE(0, mem);
  auto* bytes = static_cast<char*>(GlobalLock(mem));
  ASSERT_NE(nullptr, bytes);
  EXPECT_EQ(0, bytes[15]);
  std::strcpy(bytes, "alone");
  GlobalUnlock(mem);
  EXPECT_EQ(0, GlobalFree(mem));

  HFILE out = _lcreat("C:\\ALONE.TXT", 0);
  ASSERT_NE(HFILE_ERROR, out);
  EXPECT_EQ(5u, _lwrite(out, "abcde", 5));
  _lclose(out);
  HFILE in = _lopen("C:\\ALONE.TXT", OF_READ);
  ASSERT_NE(HFILE_ERROR, in);
  char back[8] = {};
  EXPECT_EQ(5u, _lread(in, back, sizeof back));
  _lclose(in);
  EXPECT_STREQ("abcde", back);

  ASSERT_TRUE(WritePrivateProfileString("Alone", "Key", "Value", "ALONE.INI"));
  char value[32] = {};
  GetPrivateProfileString("Alone", "Key", "", value, sizeof value, "ALONE.INI");
  EXPECT_STREQ("Value", value);

  // Without a host the tick count is the monotonic clock: it never runs backwards.
  DWORD first = GetTickCount();
  EXPECT_GE(GetTickCount(), first);
}

}  // namespace
