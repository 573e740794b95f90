// DlgDirList and DlgDirSelect on the layer's DOS paths.
#include "user/tests/controls_support.h"

#include <algorithm>

namespace {

using namespace ctltest;

// Fills a list box from a small folder tree made in the test, then reads the items back as strings
// to compare. The single test is a sequence: each DlgDirList call also changes the current folder,
// which later relative patterns depend on, and rewrites the path buffer it was given.
std::vector<std::string> items(HWND list) {
  std::vector<std::string> out;
  int n = int(SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char text[64];
    SendMessage(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
    out.push_back(text);
  }
  return out;
}

bool has(const std::vector<std::string>& v, const char* s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

TEST(DirList, ListsFilesFoldersAndDrives) {
  start_screen();
  HWND dlg = make_parent();
  HWND list = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_SORT, 0, 0, 200, 200, dlg,
                           HMENU(10), 0, nullptr);
  CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE, 0, 210, 200, 20, dlg, HMENU(11), 0, nullptr);
  ASSERT_EQ(DosMkDir("C:\\LIST"), 0u);
  ASSERT_EQ(DosMkDir("C:\\LIST\\SUB"), 0u);
  for (const char* name : {"C:\\LIST\\A.TXT", "C:\\LIST\\B.DAT"}) _lclose(_lcreat(name, 0));

  // Must be a writable array, because DlgDirList strips the folder from it and leaves the pattern.
  char path[80] = "C:\\LIST\\*.TXT";
  ASSERT_TRUE(DlgDirList(dlg, path, 10, 11, DDL_DIRECTORY | DDL_DRIVES));
  EXPECT_STREQ(path, "*.TXT") << "the path keeps only its pattern";
  EXPECT_EQ(text_of(GetDlgItem(dlg, 11)), "c:\\list");
  std::vector<std::string> got = items(list);
  EXPECT_TRUE(has(got, "a.txt"));
  EXPECT_FALSE(has(got, "b.dat"));
  EXPECT_TRUE(has(got, "[sub]"));
  EXPECT_TRUE(has(got, "[..]"));
  EXPECT_TRUE(has(got, "[-c-]"));

  // Exclusive: only what the attributes name.
  strcpy(path, "*.*");
  // The bare pattern is looked up in C:\LIST, made current by the first call. The 0 means that no
  // static shows the folder.
  ASSERT_TRUE(DlgDirList(dlg, path, 10, 0, DDL_EXCLUSIVE | DDL_DIRECTORY));
  got = items(list);
  EXPECT_TRUE(has(got, "[sub]"));
  EXPECT_FALSE(has(got, "a.txt"));
  EXPECT_FALSE(has(got, "[-c-]"));

  // The selection comes back as a folder, a drive or a file.
  struct Case { const char* item; const char* want; BOOL folder; };
  // Lists again without DDL_EXCLUSIVE, so that ordinary files are back for the selection cases.
  ASSERT_TRUE(DlgDirList(dlg, path, 10, 0, DDL_DIRECTORY | DDL_DRIVES));
  const Case cases[] = {{"[sub]", "sub\\", TRUE}, {"[-c-]", "c:", TRUE}, {"a.txt", "a.txt", FALSE}};
  for (const Case& c : cases) {
    // Starting at -1 searches from the first item.
    int i = int(SendMessage(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(c.item)));
    ASSERT_GE(i, 0) << c.item;
    SendMessage(list, LB_SETCURSEL, WPARAM(i), 0);
    char out[80] = "";
    // The decoration is removed: "[sub]" becomes "sub\" and "[-c-]" becomes "c:". The result tells
    // folders and drives from files.
    EXPECT_EQ(DlgDirSelect(dlg, out, 10), c.folder) << c.item;
    EXPECT_STREQ(out, c.want);
  }
  // Entering a folder by name lists it whole.
  strcpy(path, "SUB");
  // Relative to c:\list; with no pattern in the name, "*.*" is used and written back.
  ASSERT_TRUE(DlgDirList(dlg, path, 10, 11, DDL_DIRECTORY));
  EXPECT_STREQ(path, "*.*");
  EXPECT_EQ(text_of(GetDlgItem(dlg, 11)), "c:\\list\\sub");
  strcpy(path, "C:\\NOWHERE\\*.*");
  EXPECT_FALSE(DlgDirList(dlg, path, 10, 11, DDL_DIRECTORY));
  destroy_all();
}

}  // namespace
